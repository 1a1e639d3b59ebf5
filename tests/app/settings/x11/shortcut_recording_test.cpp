// Recording the global shortcut on a real X server. While it records, the
// recorder's window holds the keyboard, so a combination another X client
// has grabbed reaches it (and is refused as in use, the recording going on);
// once the recording ends the keyboard is let go and that combination goes
// to its owner again.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

#include "app_support/qt_printing.h"
#include "app_support/recorder_on_x11.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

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

    // Whether a key press of its grab has reached it since last asked.
    bool pressed() {
        bool seen = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            seen = seen || (event->response_type & ~0x80) == XCB_KEY_PRESS;
            free(event);
        }
        return seen;
    }

private:
    xcb_connection_t* connection_;
    bool grabbed_ = false;
};

TEST(ShortcutRecording, ACombinationAnotherClientGrabbedReachesTheRecorder) {
    OtherClient other;
    ASSERT_TRUE(other.grabbed());
    RecorderOnX11 recorder;
    ASSERT_TRUE(recorder.exposed);
    QuillaroModel& app = *recorder.app;
    QWidget& window = recorder.window;

    app.recordShortcut(&window);
    ASSERT_TRUE(app.recording());
    // Pressed for the whole desktop, as the user would.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.shortcutError().has_value(); }, 20000));
    EXPECT_EQ(app.shortcutError(), QStringLiteral("Already in use. Try another shortcut."));
    EXPECT_TRUE(app.recording());
    EXPECT_FALSE(other.pressed());

    // Escape ends the recording and lets the keyboard go.
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.recording(); }, 20000));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.pressed(); }, 20000));

    // A free combination becomes the shortcut.
    app.recordShortcut(&window);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+j"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.recording(); }, 20000));
    EXPECT_EQ(app.shortcut().label(), "Ctrl+Alt+J");
    EXPECT_EQ(Shortcut::fromJSON(*recorder.fakes.defaults->value("shortcut")), app.shortcut());
}

// Keys without a character of their own are named in words, as Linux
// keyboards and programs name them.
TEST(ShortcutRecording, NamedKeysReadAsTheirNames) {
    RecorderOnX11 recorder;
    ASSERT_TRUE(recorder.exposed);
    QuillaroModel& app = *recorder.app;
    // With three modifiers, which no window manager's own keys take.
    const std::pair<const char*, const char*> keys[] = {
        {"Return", "Return"}, {"Tab", "Tab"},     {"BackSpace", "Backspace"}, {"Delete", "Delete"},
        {"Left", "Left"},     {"Right", "Right"}, {"Up", "Up"},               {"Down", "Down"},
    };
    for (const auto& [pressed, name] : keys) {
        SCOPED_TRACE(pressed);
        app.recordShortcut(&recorder.window);
        ASSERT_TRUE(xdotool({"key", std::string("ctrl+alt+shift+") + pressed}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app.recording(); }, 20000))
            << app.shortcutError().value_or(QString()).toStdString();
        EXPECT_EQ(app.shortcut().keycaps().back(), name);
    }
}

TEST(ShortcutRecording, ClosingTheRecordersWindowEndsTheRecordingAndItsGrab) {
    OtherClient other;
    ASSERT_TRUE(other.grabbed());
    RecorderOnX11 recorder;
    ASSERT_TRUE(recorder.exposed);
    QuillaroModel& app = *recorder.app;
    QWidget& window = recorder.window;
    std::vector<QuillaroModel::ShortcutEvent> events;
    app.shortcutObserver = [&](QuillaroModel::ShortcutEvent event, const QString&) { events.push_back(event); };

    app.recordShortcut(&window);
    window.hide();
    EXPECT_FALSE(app.recording());
    EXPECT_EQ(events, std::vector{QuillaroModel::ShortcutEvent::cancelled});
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return other.pressed(); }, 20000));
}

}  // namespace
}  // namespace quillaro::testing
