// Typed Chinese or Japanese: the input method opens its list of candidates
// at the caret it is told of. Through the real popup window on the X server,
// the caret Qt tells it is the field's, where the server shows the window
// and the caret is drawn: in the popup's field and in a new chat's, at one
// and two pixels per point and on a second monitor of another scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <map>
#include <string>

#include "app/kit/shown_window.h"
#include "app/kit/wrapping_field.h"
#include "app/popup/x11/popup_on_x11.h"
#include "app_support/input_method_caret.h"
#include "e2e/child_process.h"

namespace quillaro::testing {
namespace {

// The pointer in the middle of the last screen, in the screen's pixels: the popup opens there.
QPoint lastScreensMiddle() {
    const QScreen* screen = QGuiApplication::screens().constLast();
    return screen->geometry().topLeft() + QPoint(screen->geometry().width(), screen->geometry().height()) *
                                              screen->devicePixelRatio() / 2;
}

// Run on a desktop of its own, as the child of the test below.
TEST_F(PopupOnX11, TheInputMethodIsToldTheCaretOfThePopupsFieldAndOfANewChats) {
    openSpotlight(lastScreensMiddle());
    ASSERT_TRUE(windows->popupVisible() && windows->popup()->isActiveWindow());
    // Drawn smaller, the popup's views are the stage's, not the window's children.
    app::WrappingField* field = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<app::WrappingField*>(widget); found && app::shownWindow(*found) == windows->popup())
            field = found;
    ASSERT_TRUE(field);
    struct Step {
        const char* name;
        std::vector<std::string> keys;
        std::string typed;
    } steps[] = {
        {"the popup's field", {}, "ab"},
        {"a new chat's field", {"ctrl+n"}, "hi"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (const std::string& key : step.keys) ASSERT_TRUE(xdotool({"key", key}));
        ASSERT_TRUE(xdotool({"type", "--delay", "20", step.typed}));
        ASSERT_TRUE(eventually([&] { return field->toPlainText().endsWith(QString::fromStdString(step.typed)); }));
        // Once the caret has settled after the last key.
        std::string fault;
        EXPECT_TRUE(eventually([&] { return (fault = inputMethodCaretFault(*field)).empty(); })) << fault;
    }
}

TEST(InputMethodCaret, IsTheFieldsAtTwoPixelsPerPointAndOnASecondMonitorOfAnotherScale) {
    if (qEnvironmentVariableIsSet("QV_CARET_CHILD")) GTEST_SKIP() << "the child runs the test above";
    const std::map<std::string, std::map<std::string, std::string>> desktops = {
        // 720 × 450 points: the popup is drawn smaller, through a stage.
        {"twice the pixels", {{"QT_SCREEN_SCALE_FACTORS", "2"}}},
        {"the second of two monitors at 1 and 2",
         {{"QV_SCREEN", "2880x900x24"},
          {"QV_MONITORS", "1440x900+0+0 1440x900+1440+0"},
          {"QT_SCREEN_SCALE_FACTORS", "1;2"}}},
    };
    for (const auto& [name, environment] : desktops) {
        auto childEnvironment = environment;
        childEnvironment["QV_CARET_CHILD"] = "1";
        ChildProcess child({QV_SOURCE_DIR "/scripts/desktop.sh", QCoreApplication::applicationFilePath().toStdString(),
                            "--gtest_filter=PopupOnX11.TheInputMethodIsToldTheCaret*"},
                           childEnvironment);
        const std::string said = child.readToEnd(300);
        EXPECT_EQ(child.exitCode(), 0) << name << ":\n" << said;
    }
}

}  // namespace
}  // namespace quillaro::testing
