// A chat's own window on a real X server with a window manager: opened the
// way the QV_SESSION switch opens it, showing the chat's page, and moved by
// a drag on its top bar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QtTest/QTest>

#include "app/chat/session_window_factory.h"
#include "app/chat/session_window_view.h"
#include "app/kit/wrapping_field.h"
#include "app/shell/quillaro_model.h"
#include "app/windows/cursor_windows.h"
#include "app_support/quillaro_process.h"
#include "app_support/window_looks.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

using app::CursorWindows;

bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

class SessionWindowOnX11 : public ::testing::Test {
protected:
    SessionWindowOnX11() {
        useX11(fakes);
        fakes.defaults->setBool("onboardingV1Seen", true);
        model = std::make_unique<QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        drafts = std::make_unique<app::DraftStore>(home / "drafts.json", model->scheduler());
        CursorWindows::Views views;
        views.session = app::sessionWindowViews({&model->store(), drafts.get(), &model->scheduler(), nullptr, nullptr,
                                                 QString::fromStdString(home.path().string())});
        auto owned = std::make_unique<CursorWindows>(
            CursorWindows::Services{
                .platform = fakes.platform,
                .hotkeys = model->hotkeys(),
                .store = model->store(),
                .scheduler = model->scheduler(),
                .clock = SystemClock::shared(),
                .version = QStringLiteral("test"),
                .backend = &model->backend()},
            std::move(views));
        windows = owned.get();
        model->setWindows(std::move(owned));
        model->start();
    }
    ~SessionWindowOnX11() override {
        model->cleanUp();
        model->backend().service().stop();
    }

    // The window of the first demo chat `which` accepts (any when unset), once it shows; null when it does not.
    QWidget* openDemoChat(std::function<bool(const app::Session&)> which = {}) {
        model->store().setDemoMode(true);
        model->store().refresh();
        const auto& chats = model->store().sessions();
        auto found = std::find_if(chats.begin(), chats.end(), [&](const app::Session& s) { return !which || which(s); });
        if (found == chats.end()) return nullptr;
        chat = *found;
        windows->openSessionWindow(chat.id, QuillaroModel::kSwitchOrigin);
        QWidget* window = windows->sessionWindow(chat.id);
        return window && eventually([&] { return window->isVisible(); }) ? window : nullptr;
    }

    TempDir home{"qv-session-window"};
    FakePlatform fakes;
    std::unique_ptr<QuillaroModel> model;
    std::unique_ptr<app::DraftStore> drafts;
    CursorWindows* windows = nullptr;
    app::Session chat;
};

TEST_F(SessionWindowOnX11, OpensWithTheChatAndMovesByItsTopBar) {
    QWidget* window = openDemoChat();
    ASSERT_TRUE(window);
    auto* view = window->findChild<SessionWindowView*>();
    ASSERT_TRUE(view);
    auto* title = view->findChild<QWidget*>("chatTitle");
    ASSERT_TRUE(title);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The card comes in on the real clock, then draws as it is.
    EXPECT_TRUE(eventually([&] {
        return view->cardLook().identity() && !view->findChild<QWidget*>("sessionWindowCard")->graphicsEffect();
    }));

    const QPoint before = window->frameGeometry().topLeft();
    const QPoint grab = title->mapToGlobal(QPoint(10, title->height() / 2));
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(grab.x()), std::to_string(grab.y()), "mousedown", "1"}));
    // Past the 2 px threshold the window starts to follow, from the press point.
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(grab.x() + 4), std::to_string(grab.y())}));
    ASSERT_TRUE(eventually([&] { return QCursor::pos() == grab + QPoint(4, 0); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(grab.x() + 124), std::to_string(grab.y() + 90)}));
    ASSERT_TRUE(eventually([&] { return window->frameGeometry().topLeft() == before + QPoint(124, 90); }));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(eventually([&] { return window->frameGeometry().topLeft() == before + QPoint(124, 90); }))
        << "from " << before.x() << "," << before.y() << " to " << window->frameGeometry().x() << ","
        << window->frameGeometry().y();

    // Close leaves the window.
    auto* close = view->findChild<QAbstractButton*>("close");
    ASSERT_TRUE(close);
    const QPoint at = close->mapToGlobal(close->rect().center());
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
    EXPECT_TRUE(eventually([&] { return !windows->sessionWindow(chat.id); }));
}

// The composer's empty area is a handle that moves the window; a drag that
// starts in its text field selects the text and leaves the window where it is.
TEST_F(SessionWindowOnX11, TheComposerMovesTheWindowButItsFieldSelectsText) {
    // A chat that takes a reply shows its composer.
    QWidget* window = openDemoChat([](const app::Session& s) { return s.status != app::SessionStatus::needsPermission; });
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* composer = window->findChild<QWidget*>("composer");
    auto* field = window->findChild<WrappingField*>("replyField");
    ASSERT_TRUE(composer && field);
    ASSERT_TRUE(eventually([&] { return composer->isVisible() && !window->findChild<QWidget*>("sessionWindowCard")->graphicsEffect(); }));

    field->setBoundText(QStringLiteral("select these words"));
    const QPoint before = window->frameGeometry().topLeft();
    const QPoint textStart = field->viewport()->mapToGlobal(QPoint(4, field->viewport()->height() / 2));
    ASSERT_TRUE(dragWithMouse(textStart, textStart + QPoint(80, 0)));
    EXPECT_TRUE(eventually([&] { return field->textCursor().hasSelection(); }));
    QTest::qWait(200);
    EXPECT_EQ(window->frameGeometry().topLeft(), before) << "a drag in the text moved the window";

    // The composer's margin, beside the box that holds the field (its corner is the window's rounded one).
    const QPoint margin(4, composer->height() / 2);
    ASSERT_EQ(composer->childAt(margin), nullptr);
    const QPoint grab = composer->mapToGlobal(margin);
    ASSERT_TRUE(dragWithMouse(grab, grab + QPoint(64, -50)));
    EXPECT_TRUE(eventually([&] { return window->frameGeometry().topLeft() == before + QPoint(64, -50); }))
        << "from " << before.x() << "," << before.y() << " to " << window->frameGeometry().x() << ","
        << window->frameGeometry().y();
}

// The chat's window as it shows once it came in: shaped to its card without
// a compositor, whole and translucent with one.
class SessionWindowLooks : public SessionWindowOnX11 {
protected:
    Backdrop backdrop;
};

TEST_F(SessionWindowLooks, AsItShowsTheChat) {
    QWidget* window = openDemoChat();
    ASSERT_TRUE(window);
    auto* view = window->findChild<SessionWindowView*>();
    const QWidget* card = window->findChild<QWidget*>(QStringLiteral("sessionWindowCard"));
    ASSERT_TRUE(view && card);
    // Once it came in: on its way the card is drawn apart, faded and scaled.
    ASSERT_TRUE(eventually([&] { return view->cardLook().identity() && !card->graphicsEffect(); }));
    EXPECT_TRUE(showsAsPainted(window, backdrop.colour));
    EXPECT_TRUE(cornersAlike(*window, QRect(card->mapTo(window, QPoint()), card->size()), backdrop.colour));
}

}  // namespace
}  // namespace quillaro::testing
