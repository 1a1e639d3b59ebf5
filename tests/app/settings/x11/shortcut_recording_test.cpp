// Recording the global shortcut on a real X server: a combination another
// X client has grabbed is refused as in use and the recording goes on; keys
// typed into the app's window then record a free one.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include "app/platform/fake/fake_user_defaults.h"
#include "app/platform/linux/x11_global_keys.h"
#include "app/settings/shortcut_recorder.h"
#include "app/shell/hotkeys.h"
#include "app_support/qt_printing.h"
#include "e2e/child_process.h"

namespace {

// Sends the keys straight to the window.
bool typeInto(const QWidget& window, const std::string& keys) {
    quillaro::testing::ChildProcess tool(
        {"/usr/bin/xdotool", "key", "--window", std::to_string(window.winId()), keys}, {});
    return tool.exitCode() == 0;
}

// Another X client holding Ctrl+Alt+K for the whole desktop.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, 'k');
        grabbed_ = codes && codes[0] != XCB_NO_SYMBOL &&
                   !xcb_request_check(connection_, xcb_grab_key_checked(connection_, 1, root,
                                                                        XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                                        codes[0], XCB_GRAB_MODE_ASYNC,
                                                                        XCB_GRAB_MODE_ASYNC));
        free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~OtherClient() { xcb_disconnect(connection_); }
    bool grabbed() const { return grabbed_; }

private:
    xcb_connection_t* connection_;
    bool grabbed_ = false;
};

TEST(ShortcutRecording, AKeyAnotherClientHoldsIsInUseAndAFreeOneIsStored) {
    OtherClient other;
    ASSERT_TRUE(other.grabbed());
    X11GlobalKeys keys;
    Hotkeys hotkeys(keys);
    FakeUserDefaults defaults;
    ShortcutRecorder recorder(hotkeys, defaults, Shortcut::defaultShortcut());
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    recorder.toggle();
    // The X server hands a key another client has grabbed to that client, so
    // it is given to the recorder here; the refusal is the real server's.
    EXPECT_TRUE(recorder.handleKey(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, "k"));
    EXPECT_EQ(recorder.view().error, "Already in use. Try another shortcut.");
    EXPECT_TRUE(recorder.recording());

    ASSERT_TRUE(typeInto(window, "ctrl+alt+j"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.recording(); }, 20000));
    auto stored = defaults.value("shortcut");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Shortcut::fromJSON(*stored), recorder.shortcut());
    EXPECT_EQ(recorder.view().keycaps, (QStringList{"Ctrl", "Alt", "J"}));
}

}  // namespace
