#include "app/platform/linux/x11_input_band.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QWidget>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/platform/device_pixels.h"
#include "app/platform/linux/x11_frames.h"
#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace {

// Every band shown by the program, by its X window.
std::map<uint32_t, X11InputBand*>& bands() {
    static std::map<uint32_t, X11InputBand*> all;
    return all;
}

// The window's own ancestor that is a child of the root: the window manager's frame round it, or itself.
xcb_window_t topLevel(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    const std::vector<xcb_window_t> frames = framesAround(connection, window, root);
    return frames.empty() ? window : frames.back();
}

}  // namespace

X11InputBand::X11InputBand(QWidget& window, xcb_connection_t* connection, uint32_t root)
    : QObject(&window), window_(window), connection_(connection), root_(root), id_(xcb_generate_id(connection)) {
    // Left to itself by the window manager; its presses, releases and moves are ours.
    const uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                      XCB_EVENT_MASK_POINTER_MOTION};
    xcb_create_window(connection_, 0, id_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    bands()[id_] = this;
    window.installEventFilter(this);
}

X11InputBand::~X11InputBand() {
    bands().erase(id_);
    xcb_destroy_window(connection_, id_);
    xcb_flush(connection_);
}

void X11InputBand::set(const QRegion& band) {
    if (band == band_) return;
    band_ = band;
    place();
}

bool X11InputBand::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowActivate:
            place();
            break;
        default:
            break;
    }
    return false;
}

void X11InputBand::place() {
    const bool shown = !band_.isEmpty() && window_.isVisible() && window_.windowHandle();
    if (!shown) {
        if (mapped_) xcb_unmap_window(connection_, id_);
        mapped_ = false;
        onScreen_ = QRegion();
        xcb_flush(connection_);
        return;
    }
    const auto window = xcb_window_t(window_.winId());
    // Where the window is now, from the server: Qt's own idea may lag behind the window manager.
    auto at = xcbReply(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!at) return;
    const qreal ratio = window_.devicePixelRatioF();
    const QSize size = window_.size() * ratio;
    const uint32_t geometry[] = {uint32_t(at->dst_x), uint32_t(at->dst_y), uint32_t(std::max(1, size.width())),
                                 uint32_t(std::max(1, size.height())), topLevel(connection_, window, root_),
                                 XCB_STACK_MODE_BELOW};
    xcb_configure_window(connection_, id_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         geometry);
    // The band in device pixels, from the window's corner as the band's.
    std::vector<xcb_rectangle_t> rectangles;
    onScreen_ = QRegion();
    for (const QRect& pixels : deviceRegion(band_, ratio)) {
        rectangles.push_back(
            {int16_t(pixels.x()), int16_t(pixels.y()), uint16_t(pixels.width()), uint16_t(pixels.height())});
        onScreen_ += pixels.translated(at->dst_x, at->dst_y);
    }
    xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id_, 0, 0,
                         uint32_t(rectangles.size()), rectangles.data());
    if (!mapped_) xcb_map_window(connection_, id_);
    mapped_ = true;
    xcb_flush(connection_);
}

bool X11InputBand::handOver(xcb_generic_event_t* event) {
    if (bands().empty()) return false;
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE && type != XCB_MOTION_NOTIFY) return false;
    // Presses, releases and moves share their layout: the band lies over
    // the window from its corner, so the point within it is the same.
    auto* pointer = reinterpret_cast<xcb_button_press_event_t*>(event);
    const auto found = bands().find(pointer->event);
    if (found == bands().end()) return false;
    QWidget& window = found->second->window_;
    const bool wheel = type != XCB_MOTION_NOTIFY && pointer->detail >= 4 && pointer->detail <= 7;
    if (!wheel) {
        pointer->event = xcb_window_t(window.winId());
        pointer->child = XCB_WINDOW_NONE;
        return false;
    }
    // Qt takes the wheel from the input extension's scroll events only, which
    // the band does not get: its steps go to the window as Qt's own, one
    // notch each, and the buttons' releases nowhere.
    if (type == XCB_BUTTON_RELEASE || !window.windowHandle()) return true;
    const qreal ratio = window.devicePixelRatioF();
    const QPointF at = QPointF(pointer->event_x, pointer->event_y) / ratio;
    const QPointF global = QPointF(pointer->root_x, pointer->root_y) / ratio;
    const int notch = pointer->detail == 4 || pointer->detail == 6 ? 120 : -120;
    const QPoint turned = pointer->detail <= 5 ? QPoint(0, notch) : QPoint(notch, 0);
    Qt::KeyboardModifiers modifiers;
    if (pointer->state & XCB_MOD_MASK_SHIFT) modifiers |= Qt::ShiftModifier;
    if (pointer->state & XCB_MOD_MASK_CONTROL) modifiers |= Qt::ControlModifier;
    if (pointer->state & XCB_MOD_MASK_1) modifiers |= Qt::AltModifier;
    QWheelEvent step(at, global, QPoint(), turned, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.windowHandle(), &step);
    return true;
}

bool X11InputBand::takesClickAt(QPoint point) {
    return std::any_of(bands().begin(), bands().end(),
                       [point](const auto& band) { return band.second->onScreen_.contains(point); });
}

}  // namespace quillaro::app
