// The composer in a floating panel shown without taking the keyboard, while
// another window holds it, on a real X server with a window manager: a click
// on the reply box's edge, not on its field, gives the field the keyboard,
// and an input method is told the field's caret.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QtTest/QTest>

#include "app/chat/chat_fixture.h"
#include "app/chat/composer_view.h"
#include "app/kit/wrapping_field.h"
#include "app/store/draft_store.h"
#include "app/windows/cursor_panel.h"
#include "app_support/input_method_caret.h"
#include "app_support/x11_desktop.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

using namespace quillaro::app::testing;

TEST(ComposerOnX11, AClickOnTheBoxsEdgeGivesTheFieldTheKeyboard) {
    FakePlatform fakes;
    useX11(fakes);
    // The user's editor holds the keyboard.
    QWidget editor;
    editor.setWindowTitle("editor");
    editor.setGeometry(100, 100, 300, 80);
    QLineEdit typing(&editor);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, 5000));
    typing.setFocus();

    TempDir home{"qv-composer-x11"};
    ManualClock clock;
    app::ManualScheduler scheduler{clock};
    app::DraftStore drafts{home / "drafts.json", scheduler};
    CursorPanel panel(*fakes.platform.windows, QStringLiteral("panel"));
    auto* composer = new ComposerView(
        std::make_unique<app::ComposerState>(drafts, "chat:claude:x11", [](const QString&) { return true; }), {});
    composer->setChat(chat(app::SessionStatus::waitingReply), app::ContinuePlan::replyNow, {});
    // On the card's opaque plate, as in the panel: without a compositor the
    // window is cut to what it paints, and the box alone is nearly clear.
    composer->setAutoFillBackground(true);
    panel.setContent(composer);
    panel.setGeometry(500, 300, 440, composer->sizeHint().height());
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 5000));
    ASSERT_FALSE(panel.isActiveWindow()) << "shown without taking the keyboard";

    auto* box = composer->findChild<QWidget*>("inputBox");
    ASSERT_TRUE(box);
    // Relative to the panel's own window, wherever the window manager put it.
    const QPoint edge = box->mapTo(&panel, QPoint(3, box->height() / 2));
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(panel.winId()), std::to_string(edge.x()),
                         std::to_string(edge.y()), "click", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isActiveWindow() && composer->field()->hasFocus(); }, 5000));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "ok"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return composer->field()->toPlainText() == "ok"; }, 5000))
        << composer->field()->toPlainText().toStdString();
    EXPECT_TRUE(typing.text().isEmpty());
    // An input method opens its candidates at the composer's caret.
    EXPECT_EQ(inputMethodCaretFault(*composer->field()), "");
}

}  // namespace
}  // namespace quillaro::testing
