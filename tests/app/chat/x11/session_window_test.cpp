// A chat's own window on a real X server with a window manager: opened the
// way the QV_SESSION switch opens it, showing the chat's page, and moved by
// a drag on its top bar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QtTest/QTest>

#include <optional>

#include "app/chat/session_window_factory.h"
#include "app/chat/session_window_view.h"
#include "app/kit/wrapping_field.h"
#include "app/shell/quillaro_model.h"
#include "app/windows/pixel_cut.h"
#include "app/windows/window_shape.h"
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
    // The chat's window moves on `motion` and its timers when given (on the app's own when not).
    explicit SessionWindowOnX11(ManualScheduler* motion = nullptr, const ManualClock* motionClock = nullptr) {
        useX11(fakes);
        fakes.defaults->setBool("onboardingV1Seen", true);
        model = std::make_unique<QuillaroModel>(QuillaroPaths(home.path()), fakes.platform);
        drafts = std::make_unique<app::DraftStore>(home / "drafts.json", model->scheduler());
        CursorWindows::Views views;
        views.session = app::sessionWindowViews({&model->store(), drafts.get(),
                                                 motion ? static_cast<Scheduler*>(motion) : &model->scheduler(), nullptr,
                                                 nullptr, QString::fromStdString(home.path().string()), nullptr,
                                                 motionClock});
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

    // The window of the first demo chat `which` accepts (any when unset),
    // opened from `from` (bottom-left space), once it shows; null when it does not.
    QWidget* openDemoChat(std::function<bool(const app::Session&)> which = {},
                          QRectF from = QuillaroModel::kSwitchOrigin) {
        model->store().setDemoMode(true);
        model->store().refresh();
        const auto& chats = model->store().sessions();
        auto found = std::find_if(chats.begin(), chats.end(), [&](const app::Session& s) { return !which || which(s); });
        if (found == chats.end()) return nullptr;
        chat = *found;
        windows->openSessionWindow(chat.id, from);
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
        return view->cardLook().identity() && !view->findChild<QWidget*>("sessionWindowStage")->graphicsEffect();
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
    ASSERT_TRUE(eventually(
        [&] { return composer->isVisible() && !window->findChild<QWidget*>("sessionWindowStage")->graphicsEffect(); }));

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
    const QWidget* stage = window->findChild<QWidget*>(QStringLiteral("sessionWindowStage"));
    ASSERT_TRUE(view && card && stage);
    // Once it came in: on its way the card is drawn apart, faded and scaled.
    ASSERT_TRUE(eventually([&] { return view->cardLook().identity() && !stage->graphicsEffect(); }));
    EXPECT_TRUE(showsAsPainted(window, backdrop.colour));
    EXPECT_TRUE(cornersAlike(*window, QRect(card->mapTo(window, QPoint()), card->size()), backdrop.colour));
}

// The chat's window coming in, frame by frame on a clock the test moves,
// opened from near the screen's top left corner so that the card grows out
// of a point far from its middle: each frame shows on the screen as painted,
// and is the card at rest, its plate and shadow with it, scaled about that
// point and faded in (whole where no compositor can fade).
class SessionWindowEntranceLooks : public SessionWindowOnX11 {
protected:
    // The hint that the window can be moved would come in on its own meanwhile.
    SessionWindowEntranceLooks() : SessionWindowOnX11(&motion, &clock) { fakes.defaults->setBool("hint.window", true); }

    // One frame as the screen showed it, with the card's look then.
    struct Frame {
        ChatMotion::Look look;
        QImage shown;
    };
    // The window's picture `look` puts on the screen, from its picture at rest.
    QImage expected(QWidget& window, const QImage& rest, const ChatMotion::Look& look) const {
        const qreal ratio = rest.devicePixelRatio();
        QImage frame(rest.size(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        frame.fill(Qt::transparent);
        {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QPointF pivot(look.anchor.x() * window.width(), look.anchor.y() * window.height());
            painter.setOpacity(withCompositor() ? look.opacity : 1);
            painter.translate(pivot);
            painter.scale(look.scale, look.scale);
            painter.translate(-pivot);
            painter.drawImage(QPointF(), rest);
        }
        QImage screen(rest.size(), QImage::Format_RGB32);
        screen.fill(backdrop.colour);
        QPainter painter(&screen);
        if (!withCompositor()) {
            PixelCut cut(window.size());
            cut.update(frame, ratio, QRegion(window.rect()));
            QRegion shown;
            for (const QRect& r : cut.region())
                shown += QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
            painter.setClipRegion(shown);
        }
        frame.setDevicePixelRatio(1);
        painter.drawImage(QPoint(), frame);
        return screen;
    }

    ManualClock clock;
    ManualScheduler motion{clock};
    Backdrop backdrop;
};

TEST_F(SessionWindowEntranceLooks, EveryFrameOfTheCardComingInShowsAsTheCardScaledAboutItsAnchor) {
    // A finished chat: nothing in it moves on its own while the card comes in.
    QWidget* window = openDemoChat([](const app::Session& s) { return s.status == app::SessionStatus::finished; },
                                   QRectF(40, QGuiApplication::primaryScreen()->geometry().height() - 50, 10, 10));
    ASSERT_TRUE(window);
    auto* view = window->findChild<SessionWindowView*>();
    ASSERT_TRUE(view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    FrameWatch frames(*view);
    std::vector<Frame> shown;
    // A part of the window repainted on its own between two frames (here the
    // chat's page, every other frame, as a live part of it would) shows the
    // look of the last frame, as the rest of the window does.
    std::optional<ChatMotion::Look> drawn;
    for (int frame = 0; frame < 60; ++frame) {
        motion.advance(1.0 / 60);
        if (frame % 2) view->detail()->repaint();
        if (!frames.next()) {
            if (view->cardLook().identity()) break;  // it has come in
            continue;
        }
        if (frames.whole() || !drawn) drawn = view->cardLook();
        ASSERT_TRUE(screenShowsFrame(*window, backdrop.colour)) << "frame " << frame;
        shown.push_back({*drawn, screenPicture(window->geometry())});
    }
    ASSERT_TRUE(view->cardLook().identity());
    ASSERT_GE(shown.size(), 5u) << "the card came in at once";
    const QImage rest = WindowShape::picture(*window);
    const QRect seen = onScreen(*window);
    for (size_t i = 0; i < shown.size(); ++i) {
        const QImage& got = shown[i].shown;
        EXPECT_LE(pixelsApart(got, expected(*window, rest, shown[i].look), seen, QString("entrance-%1").arg(i)),
                  seen.width() * seen.height() / 100)
            << "frame " << i << " at scale " << shown[i].look.scale << ", opacity " << shown[i].look.opacity;
    }
}

}  // namespace
}  // namespace quillaro::testing
