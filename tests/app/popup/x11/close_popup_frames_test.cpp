// The popup closing on the private X desktop, open on a chat whose agent
// holds a real request, while the window manager is held up as on an
// overloaded machine (it takes the popup's frame away only once it goes
// on): every frame the screen shows from the key press (or the click, or the
// answer) until the popup has gone and the window manager caught up, read
// by another connection as fast as the server gives them, shows no black
// where the popup's window stood; with a compositor and without one,
// whichever way it closes: Escape, Ctrl+O (the chat's own window opening
// beside it), a click on the desktop, or its request answered. Nor is
// the popup, at any step the server takes, cut to nothing inside a frame
// still whole: a compositor that draws just then shows the frame black.
#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QApplication>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/platform/linux/x11_frames.h"
#include "app/platform/linux/xcb_reply.h"
#include "app/popup/x11/popup_on_x11.h"
#include "app_support/hook_call.h"
#include "app_support/screen_frames.h"
#include "app_support/window_looks.h"

namespace quillaro::testing {
namespace {

// Frames read once the popup has gone, and again once the window manager went on.
constexpr int kFramesAfter = 12;

// The window the running window manager names as its own on the root window.
xcb_window_t windowManagersWindow() {
    xcb_connection_t* connection = x11Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    auto atom = app::xcbReply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr));
    if (!atom) return XCB_WINDOW_NONE;
    auto property = app::xcbReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.get()) != 4) return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(property.get()));
}

// How a window and the window manager's frames round it are cut, event by
// event, as the server tells another connection: a window cut to nothing
// inside a frame that still stands whole bares the frame's background,
// black, for as long as that lasts (however short: a compositor that
// draws then may keep showing it).
class CutsSeen {
public:
    explicit CutsSeen(xcb_window_t window) : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        windows_ = app::framesAround(connection_, window, root);
        windows_.insert(windows_.begin(), window);
        cut_.assign(windows_.size(), false);
        for (const xcb_window_t each : windows_) xcb_shape_select_input(connection_, each, 1);
        shapeEvent_ = xcb_get_extension_data(connection_, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~CutsSeen() { xcb_disconnect(connection_); }
    CutsSeen(const CutsSeen&) = delete;
    CutsSeen& operator=(const CutsSeen&) = delete;

    // Whether, at any step the server has taken so far, one of them was cut
    // to nothing inside one still whole.
    bool bared() {
        // One round trip: every event of the requests served before is in.
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
            if ((event->response_type & 0x7f) == shapeEvent_) seen(*reinterpret_cast<xcb_shape_notify_event_t*>(event));
            free(event);
        }
        return bared_;
    }
    // The window and its frames as they stood: none was found is no watch.
    size_t watched() const { return windows_.size(); }

private:
    void seen(const xcb_shape_notify_event_t& event) {
        if (event.shape_kind != XCB_SHAPE_SK_BOUNDING) return;
        const auto at = std::find(windows_.begin(), windows_.end(), event.affected_window);
        if (at == windows_.end()) return;
        cut_[size_t(at - windows_.begin())] = event.shaped && (event.extents_width == 0 || event.extents_height == 0);
        // Innermost first: a cut one inside a whole one.
        for (size_t inner = 0; inner < cut_.size(); ++inner)
            if (cut_[inner] && std::find(cut_.begin() + long(inner) + 1, cut_.end(), false) != cut_.end()) bared_ = true;
    }

    xcb_connection_t* connection_;
    std::vector<xcb_window_t> windows_;  // the window, then its frames outwards
    std::vector<bool> cut_;
    uint8_t shapeEvent_ = 0;
    bool bared_ = false;
};

// An openbox of the test's own in place of the desktop's, to hold up.
class HeldWindowManager {
public:
    HeldWindowManager() {
        const xcb_window_t before = windowManagersWindow();
        openbox_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/null 2>&1", "/usr/bin/openbox",
                                     "--replace"},
            std::map<std::string, std::string>{});
        running_ = takenOver(before);
        own_ = windowManagersWindow();
    }
    ~HeldWindowManager() {
        goOn();
        // The desktop keeps an openbox, as it had one before; this one leaves as it takes over.
        ChildProcess({"/bin/sh", "-c", "openbox --replace >/dev/null 2>&1 &"}, {}).exitCode();
        if (!openbox_->exitCodeWithin(10)) openbox_->signal(SIGKILL);
        // The next test's windows are managed from the start: a window shows
        // once the new one runs and maps what is asked of it.
        takenOver(own_);
        QWidget probe;
        probe.setGeometry(0, 0, 40, 40);
        probe.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&probe, 20000)) << "no window manager after the test";
    }
    bool running() const { return running_; }
    void holdUp() { openbox_->signal(SIGSTOP); }
    void goOn() { openbox_->signal(SIGCONT); }

private:
    // Whether another window manager than the one of `before` runs now, or soon.
    static bool takenOver(xcb_window_t before) {
        return eventually([&] { return windowManagersWindow() != XCB_WINDOW_NONE && windowManagersWindow() != before; });
    }

    std::unique_ptr<ChildProcess> openbox_;
    xcb_window_t own_ = XCB_WINDOW_NONE;
    bool running_ = false;
};

class ClosingPopupLooks : public PopupOnX11 {
protected:
    ClosingPopupLooks() { fakes.defaults->setBool("hint.bar", true); }

    Backdrop backdrop;
    HeldWindowManager windowManager;
};

TEST_F(ClosingPopupLooks, NoFrameShowsBlackWhereThePopupStoodWhicheverWayItCloses) {
    ASSERT_TRUE(backdrop.exposed);
    ASSERT_TRUE(windowManager.running());
    struct Way {
        const char* name;
        std::function<bool()> close;
        // Once the popup has gone and the window manager went on, what else must have come.
        std::function<bool()> done = [] { return true; };
    };
    const Way ways[] = {
        {"Escape", [] { return xdotool({"key", "Escape"}); }},
        {"Ctrl+O",
         [] { return xdotool({"key", "ctrl+o"}); },
         [&] {
             const auto* chat = QApplication::activeWindow();
             return windows->sessionWindowCount() == 1 && chat && chat != windows->popup() &&
                    chat->windowOpacity() == 1;
         }},
        // On the desktop, in the screen's last row, which the backdrop leaves it.
        {"a click on the desktop", [] { return xdotool({"mousemove", "60", "899", "click", "1"}); }},
        // A Return that came too soon after the request for the popup to
        // take it is held back: pressed again, it answers.
        {"its request answered",
         [&] {
             for (int press = 0; press < 5; ++press)
                 if (!xdotool({"key", "Return"}) ||
                     QTest::qWaitFor([&] { return model->store().needsYou().empty(); }, 2000))
                     break;
             return model->store().needsYou().empty();
         }},
    };
    int call = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HookCall request = HookCall::sample(home.path(), "claude", "PermissionRequest.json",
                                            "closing-" + std::to_string(++call), "npm test");
        ASSERT_TRUE(eventually([&] { return model->store().needsYou().size() == 1; }));
        ASSERT_NE(openSpotlight(), nullptr);
        ASSERT_TRUE(showsAsPainted(windows->popup(), backdrop.colour));

        const QRect stood = windows->popup()->geometry();
        // What shows of the window: its cut without a compositor, all of it with one.
        const QRegion shown = boundingShape(*windows->popup());
        ScreenFrames frames(stood);
        CutsSeen cuts(xcb_window_t(windows->popup()->winId()));
        ASSERT_GT(cuts.watched(), 1u) << "the popup has no frame round it";
        ASSERT_TRUE(eventually([&] { return frames.frames() > 0; }));
        ASSERT_FALSE(frames.failed());
        windowManager.holdUp();
        ASSERT_TRUE(way.close());
        ASSERT_TRUE(eventually([&] { return !windows->popupVisible(); }));
        const int gone = frames.frames();
        ASSERT_TRUE(eventually([&] { return frames.frames() >= gone + kFramesAfter; }));
        // Read before the window manager goes on to take its frame away.
        EXPECT_FALSE(cuts.bared()) << "the popup was cut to nothing inside a frame still whole, baring its background";
        windowManager.goOn();
        ASSERT_TRUE(eventually(way.done));
        const int caughtUp = frames.frames();
        ASSERT_TRUE(eventually([&] { return frames.frames() >= caughtUp + kFramesAfter; }));
        frames.stop();
        // The chat's window, dark itself, shows as it opens.
        QRegion within = shown;
        if (auto* chat = windows->sessionWindowCount() > 0 ? QApplication::activeWindow() : nullptr)
            within -= chat->geometry().translated(-stood.topLeft());
        const ScreenFrames::Black black = frames.black(within, QString::number(call));
        EXPECT_LT(black.most, areaOf(within) / 2)
            << black.frames << " of " << frames.frames() << " frames show darker than before and after, up to "
            << black.most << " of the " << areaOf(within) << " pixels that showed of the popup";

        // The chat's window goes as it came, and the request with the helper.
        if (windows->sessionWindowCount() > 0) {
            ASSERT_TRUE(xdotool({"key", "Escape"}));
            ASSERT_TRUE(eventually([&] { return windows->sessionWindowCount() == 0; }));
        }
        for (const auto& chat : model->store().needsYou()) model->store().decide(chat.id, false);
        request.answer();
        ASSERT_TRUE(eventually([&] { return model->store().needsYou().empty(); }));
    }
}

}  // namespace
}  // namespace quillaro::testing
