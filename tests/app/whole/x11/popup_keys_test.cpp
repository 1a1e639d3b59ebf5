// The popup's keys on real requests: Claude Code's own PermissionRequest
// payloads held through the real helper, the popup opened with the shortcut,
// and every key typed with xdotool. What a key did shows in what the helper
// prints for the agent.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/whole/x11/tiling_window_manager.h"
#include "app/whole/x11/whole_app.h"

namespace quillaro::testing {
namespace {

// Another program's window that writes down the keys it gets.
class KeyRecorder : public QWidget {
public:
    KeyRecorder() {
        setWindowTitle(QStringLiteral("editor"));
        setGeometry(100, 100, 400, 300);
    }
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// Whether `condition` comes true while this program's own windows run.
bool pumped(const std::function<bool()>& condition) {
    return eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    }, 20);
}

TEST(WholeAppPopupKeys, OneReturnAllowsAPlainCommandARiskyOneTakesTwoAndDDenies) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());

    // Each command in turn: its keys typed in the popup opened on its chip,
    // and what the helper printed for the agent.
    struct Case {
        const char* command;
        std::vector<std::string> keys;
        const std::string& answer;
    } cases[] = {
        {"echo hello > out.txt", {"Return"}, kPermissionAllowed},  // the agent's description never makes it look cut
        {"rm -rf build", {"Return", "d"}, kPermissionDenied},                 // the first Return only arms
        {"rm -rf dist", {"Return", "Return"}, kPermissionAllowed},
    };
    int n = 0;
    for (const Case& c : cases) {
        HookCall call = whole.sample("claude", "PermissionRequest.json", "k-" + std::to_string(++n), c.command);
        ASSERT_TRUE(eventually(chipShows, 20)) << c.command;
        ASSERT_TRUE(WholeApp::openPopup()) << c.command;
        lookAtThePopup();
        for (const std::string& key : c.keys) pressKey(key);
        EXPECT_EQ(call.answer(), c.answer) << c.command;
        ASSERT_TRUE(eventually(popupClosed, 10)) << c.command;
    }
    EXPECT_EQ(whole.stop(), 0);
}

// Two chats wait; the newer is first. Down turns the ring to the other while
// the permission row shows, and D, once it has shown, answers that one.
TEST(WholeAppPopupKeys, DownMovesToTheNextChatWhileAPermissionShows) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    HookCall older = whole.sample("claude", "PermissionRequest.json", "m-older", "npm test");
    ASSERT_TRUE(eventually(chipShows, 20));
    HookCall newer = whole.sample("claude", "PermissionRequest.json", "m-newer", "npm run lint");
    // Its alert may be held back so soon after the first: the saved chats say it has come.
    ASSERT_TRUE(eventually([&] { return savedChats(whole.paths).find("npm run lint") != std::string::npos; }, 20));
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Down");
    lookAtThePopup();
    pressKey("d");
    EXPECT_EQ(older.answer(), kPermissionDenied);
    EXPECT_FALSE(newer.ended());
    EXPECT_EQ(whole.stop(), 0);
}

// A request that comes while the popup is open gets no chip then; once the
// popup closes without it being answered, its chip shows by the pointer.
TEST(WholeAppPopupKeys, ARequestThatCameWhileThePopupWasOpenShowsItsChipOnceItCloses) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    ASSERT_TRUE(WholeApp::openPopup());
    HookCall held = whole.sample("claude", "PermissionRequest.json", "late-1", "npm test");
    // Its glow flashes at the pointer while the popup shows: the alert has come.
    ASSERT_TRUE(eventually([] { return visibleWindow("Quillaro cursor glow").has_value(); }, 20));
    EXPECT_FALSE(visibleWindow("Quillaro alert"));
    pressKey("Escape");
    ASSERT_TRUE(eventually(popupClosed, 10));
    EXPECT_TRUE(eventually(chipShows, 10));
    EXPECT_FALSE(held.ended());
    EXPECT_EQ(whole.stop(), 0);
}

// The file picker opened from the popup goes when the popup goes. Left open
// behind it, the picker would hold the keyboard of every later popup: the
// first Escape there would close the picker, and the popup the user sees
// would stay.
TEST(WholeAppPopupKeys, OneEscapeClosesThePopupAfterAFilePickerWasLeftOpen) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    const std::string picker = "Choose images, PDFs or any files to send";
    auto popup = WholeApp::openPopup();
    ASSERT_TRUE(popup);
    clickAt(popup->at(popupSpots::kAttach));
    ASSERT_TRUE(eventually([&] { return visibleWindow(picker).has_value(); }, 20));
    pressKey("ctrl+alt+space");
    ASSERT_TRUE(eventually(popupClosed, 10));
    EXPECT_TRUE(eventually([&] { return !visibleWindow(picker); }, 10));

    HookCall held = whole.sample("claude", "PermissionRequest.json", "after-picker", "npm test");
    ASSERT_TRUE(eventually(chipShows, 20));
    ASSERT_TRUE(WholeApp::openPopup());
    pressKey("Escape");
    EXPECT_TRUE(eventually(popupClosed, 5));
    EXPECT_FALSE(held.ended());
    EXPECT_EQ(whole.stop(), 0);
}

// A picker opened from the popup keeps it open through a click elsewhere,
// which takes the keyboard from the picker (to the desktop, or to another
// program's window); Escape then closes both and never reaches that program,
// and the next popup has the keyboard: the words typed go to its field.
TEST(WholeAppPopupKeys, AfterAPickerAClickElsewhereThenEscapeCloseBothAndTheNextPopupTakesTheKeys) {
    struct Case {
        const char* name;
        std::string picker;
        std::function<void(const ScreenWindow& popup)> open;
    } cases[] = {
        {"the paperclip's files", "Choose images, PDFs or any files to send",
         [](const ScreenWindow& popup) { clickAt(popup.at(popupSpots::kAttach)); }},
        // A new chat's message sent before its folder is picked.
        {"a new chat's folder", "Pick the project folder for the new chat",
         [](const ScreenWindow&) {
             pressKey("ctrl+n");
             typeText("hi");
             pressKey("Return");
         }},
    };
    // i3 leaves the keyboard where it was on a click on the bare desktop:
    // there only a click on a window takes it from the picker.
    const bool desktopTakesKeyboard = windowManagerName() != "i3";
    for (const bool onDesktop : {true, false})
        for (const Case& c : cases) {
            if (onDesktop && !desktopTakesKeyboard) continue;
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(onDesktop ? "a click on the desktop" : "a click on another program's window");
            // Each in a home of its own: no chat yet, so no project folder known.
            WholeApp whole;
            ASSERT_TRUE(whole.start());
            // In a corner clear of the popup and its picker (i3 tiles it over
            // the whole screen, below both).
            KeyRecorder editor;
            editor.setGeometry(40, 640, 280, 220);
            editor.show();
            ASSERT_TRUE(pumped([&] { return visibleWindow("editor").has_value(); }));
            auto popup = WholeApp::openPopup();
            ASSERT_TRUE(popup);
            c.open(*popup);
            std::optional<ScreenWindow> picker;
            ASSERT_TRUE(eventually([&] { return (picker = visibleWindow(c.picker)) && hasKeyboard(*picker); }, 20));
            // Beside both; Escape a moment later, once the program has heard
            // that the keyboard left the picker.
            clickAt(onDesktop ? std::pair{1400, 880} : visibleWindow("editor")->at({-20, -20}));
            ASSERT_TRUE(pumped([&] { return !hasKeyboard(*picker) && (onDesktop || editor.isActiveWindow()); }));
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ASSERT_TRUE(visibleWindow(c.picker));
            ASSERT_TRUE(visibleWindow("Quillaro"));
            pressKey("Escape");
            EXPECT_TRUE(eventually([&] { return !visibleWindow(c.picker) && popupClosed(); }, 10));
            // The keyboard is the editor's again, and the Escape was not.
            pressKey("x");
            EXPECT_TRUE(pumped([&] { return std::count(editor.keys.begin(), editor.keys.end(), Qt::Key_X) == 1; }));
            EXPECT_EQ(std::count(editor.keys.begin(), editor.keys.end(), Qt::Key_Escape), 0);

            HookCall stop = whole.sample("claude", "Stop.json", "after-picker");
            ASSERT_TRUE(eventually(chipShows, 20));
            ASSERT_TRUE(WholeApp::openPopup());
            typeText("kq");
            pressKey("Return");
            EXPECT_EQ(stop.answer(),
                      "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: kq\"}\n");
            EXPECT_EQ(whole.stop(), 0);
        }
}

// Pressed right after the shortcut, before the popup has taken the keyboard,
// Escape closes the popup and is its own: the program that keeps the keyboard
// never gets it (an editor would leave its insert mode), yet gets the keys after.
TEST(WholeAppPopupKeys, TheEscapeThatClosesThePopupNeverReachesTheProgramWithTheKeyboard) {
    WholeApp whole;
    ASSERT_TRUE(whole.start());
    KeyRecorder editor;
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(pumped([&] { return editor.isActiveWindow(); }));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        pressKey("ctrl+alt+space");
        ASSERT_TRUE(pumped([] { return visibleWindow("Quillaro").has_value(); }));
        pressKey("Escape");
        ASSERT_TRUE(pumped(popupClosed));
        ASSERT_TRUE(pumped([&] { return editor.isActiveWindow(); }));
        pressKey("x");
        ASSERT_TRUE(pumped([&] { return std::count(editor.keys.begin(), editor.keys.end(), Qt::Key_X) == round; }));
    }
    EXPECT_EQ(std::count(editor.keys.begin(), editor.keys.end(), Qt::Key_Escape), 0);
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
