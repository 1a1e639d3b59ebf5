#include "app/platform/linux/x11_outside_input.h"

#include <QGuiApplication>
#include <QWindow>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "app/platform/linux/x11_input_band.h"
#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace {

// The rectangles of one of a window's shapes; none when the server cannot tell.
std::optional<std::vector<xcb_rectangle_t>> shapeOf(xcb_connection_t* connection, xcb_window_t window,
                                                   xcb_shape_kind_t kind) {
    XcbReply<xcb_shape_get_rectangles_reply_t> shape(
        xcb_shape_get_rectangles_reply(connection, xcb_shape_get_rectangles(connection, window, kind), nullptr),
        &std::free);
    if (!shape) return std::nullopt;
    const auto* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
    return std::vector<xcb_rectangle_t>(rectangles,
                                        rectangles + xcb_shape_get_rectangles_rectangles_length(shape.get()));
}

bool contains(const std::vector<xcb_rectangle_t>& rectangles, int x, int y) {
    return std::any_of(rectangles.begin(), rectangles.end(), [&](const xcb_rectangle_t& r) {
        return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    });
}

// Whether a point of a window takes the click there. A window that keeps
// its margin for a shadow lets clicks there through to the window below
// (its input shape), and they are clicks elsewhere. Without a compositor a
// window is cut to what it paints (its bounding shape), and a click beside
// what shows reaches the window below, where the user saw it land. One
// that lets every click through (the popup while it opens, the glow) has
// an empty input shape and still counts whole.
bool takesClicksAt(xcb_connection_t* connection, xcb_window_t window, int x, int y) {
    const auto input = shapeOf(connection, window, XCB_SHAPE_SK_INPUT);
    if (!input || input->empty()) return true;
    if (!contains(*input, x, y)) return false;
    const auto bounding = shapeOf(connection, window, XCB_SHAPE_SK_BOUNDING);
    return !bounding || contains(*bounding, x, y);
}

// Whether the pointer is over one of the app's own visible windows. Each
// window is asked where the pointer is: Qt's copy of a window's place can
// lag behind the window manager's moves (a card shown beside the pointer
// was still taken for 0,0), which made clicks in it close it. The tray
// icon counts too: docked, it is embedded in the tray's window, and Qt
// leaves it out of its list of top-level windows.
bool overOwnWindow(xcb_connection_t* connection, xcb_window_t root) {
    // A band that takes a cut window's clicks where it paints nothing: a click there is the window's.
    XcbReply<xcb_query_pointer_reply_t> top(xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr),
                                           &std::free);
    if (top && X11InputBand::takesClickAt(QPoint(top->root_x, top->root_y))) return true;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (!window->isVisible() || !window->isTopLevel()) continue;
        const auto id = xcb_window_t(window->winId());
        XcbReply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, id), nullptr), &std::free);
        if (!pointer || !pointer->same_screen) continue;
        const QSize size = window->size() * window->devicePixelRatio();
        if (pointer->win_x >= 0 && pointer->win_y >= 0 && pointer->win_x < size.width() &&
            pointer->win_y < size.height() && takesClicksAt(connection, id, pointer->win_x, pointer->win_y))
            return true;
    }
    return false;
}

}  // namespace

X11OutsideInput::X11OutsideInput() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    connection_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    watchCursor();
    watchInput();
    if (xinputOpcode_ || xfixesEvent_) {
        qGuiApp->installNativeEventFilter(this);
        filtering_ = true;
    }
}

void X11OutsideInput::watchCursor() {
    const auto* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return;
    XcbReply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 4, 0), nullptr), &std::free);
    if (!version) return;
    xfixesEvent_ = xfixes->first_event;
    xcb_xfixes_select_cursor_input(connection_, root_, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    askCursor();
}

void X11OutsideInput::watchInput() {
    const auto* xinput = xcb_get_extension_data(connection_, &xcb_input_id);
    if (!xinput || !xinput->present) return;
    XcbReply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr),
        &std::free);
    if (!version || version->major_version < 2) return;
    xinputOpcode_ = xinput->major_opcode;
}

X11OutsideInput::~X11OutsideInput() {
    stop();
    if (filtering_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
    if (cursorAsked_) xcb_discard_reply(connection_, *cursorAsked_);
}

void X11OutsideInput::select(uint32_t mask) {
    struct {
        xcb_input_event_mask_t head;
        uint32_t bits;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    xcb_input_xi_select_events(connection_, root_, 1, &selection.head);
    xcb_flush(connection_);
}

bool X11OutsideInput::start() {
    if (!xinputOpcode_) return false;
    if (!watching_)
        select(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_RAW_MOTION);
    watching_ = true;
    leftDown_ = false;
    return true;
}

void X11OutsideInput::stop() {
    if (!watching_) return;
    watching_ = false;
    select(0);
}

bool X11OutsideInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if (xfixesEvent_ && (event->response_type & 0x7f) == *xfixesEvent_ + XCB_XFIXES_CURSOR_NOTIFY) {
        ++cursorChanges_;
        askCursor();
        return false;
    }
    if (!watching_) return false;
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return false;
    auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    if (generic->extension != xinputOpcode_) return false;
    const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
    std::optional<Event> seen;
    switch (generic->event_type) {
        case XCB_INPUT_RAW_BUTTON_PRESS:
            // Wheel steps (buttons 4 to 7) are not clicks.
            if (raw->detail >= 4 && raw->detail <= 7) break;
            if (raw->detail == 1) leftDown_ = true;
            seen = raw->detail == 1 ? Event::leftDown : Event::otherDown;
            break;
        case XCB_INPUT_RAW_BUTTON_RELEASE:
            if (raw->detail != 1) break;
            leftDown_ = false;
            seen = Event::leftUp;
            break;
        case XCB_INPUT_RAW_MOTION:
            if (leftDown_) seen = Event::leftDrag;
            break;
        default: break;
    }
    // Presses in the app's own windows reach those windows as usual.
    if (seen && *seen != Event::leftDrag && *seen != Event::leftUp && overOwnWindow(connection_, root_)) seen.reset();
    return notify(seen);
}

bool X11OutsideInput::notify(std::optional<Event> event) {
    if (event && onEvent) onEvent(*event);
    return false;
}

void X11OutsideInput::askCursor() {
    // Only the latest picture counts: an older request's reply is dropped.
    if (cursorAsked_) xcb_discard_reply(connection_, *cursorAsked_);
    cursorAsked_ = xcb_xfixes_get_cursor_image(connection_).sequence;
    xcb_flush(connection_);
}

std::optional<OutsideInput::Cursor> X11OutsideInput::cursor() {
    if (!xfixesEvent_) return std::nullopt;
    if (!cursorAsked_) askCursor();
    const xcb_xfixes_get_cursor_image_cookie_t asked{*std::exchange(cursorAsked_, std::nullopt)};
    XcbReply<xcb_xfixes_get_cursor_image_reply_t> reply(xcb_xfixes_get_cursor_image_reply(connection_, asked, nullptr),
                                                     &std::free);
    if (!reply || reply->width == 0 || reply->height == 0) return std::nullopt;
    const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
    QImage image(reply->width, reply->height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < reply->height; ++y)
        std::copy_n(pixels + y * reply->width, reply->width, reinterpret_cast<uint32_t*>(image.scanLine(y)));
    return Cursor{image, QPointF(reply->xhot, reply->yhot)};
}

}  // namespace quillaro::app
