#include "app/platform/linux/x11_frame_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QRegion>
#include <QWindow>

#include <algorithm>

#include "app/platform/device_pixels.h"
#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

X11FrameShape::Frames X11FrameShape::ask(uint32_t window, bool& settled) const {
    Frames found;
    bool framed = false;
    QPoint offset;
    // Up from the window to the root: every ancestor is the window manager's.
    // A level's questions go out together, so each costs one round trip.
    xcb_window_t child = window;
    auto treeAsked = xcb_query_tree(connection_, child);
    auto placeAsked = xcb_get_geometry(connection_, child);
    for (;;) {
        auto tree = xcbReply(xcb_query_tree_reply(connection_, treeAsked, nullptr));
        auto place = xcbReply(xcb_get_geometry_reply(connection_, placeAsked, nullptr));
        if (!tree || !place) {
            settled = false;
            return found;
        }
        if (child == window) found.size = QSize(place->width, place->height);
        else if (!found.shaped.empty() && found.shaped.back().window == child)
            found.shaped.back().bare = offset.isNull() && place->border_width == 0 &&
                                       QSize(place->width, place->height) == found.size;
        if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) break;
        framed = true;
        offset += QPoint(place->x + place->border_width, place->y + place->border_width);
        child = tree->parent;
        auto extentsAsked = xcb_shape_query_extents(connection_, child);
        treeAsked = xcb_query_tree(connection_, child);
        placeAsked = xcb_get_geometry(connection_, child);
        auto extents = xcbReply(xcb_shape_query_extents_reply(connection_, extentsAsked, nullptr));
        // A frame that is a plain rectangle shows the window's own cut.
        if (extents && extents->bounding_shaped) found.shaped.push_back({child, offset});
    }
    // A frame not cut yet may be cut once the window manager sees our shape.
    settled = !framed || !found.shaped.empty();
    return found;
}

void X11FrameShape::set(QWindow& window, const QRegion& region) {
    const auto id = xcb_window_t(window.winId());
    // Asked before the window's shape is set: a question sends what waits to be sent.
    auto known = known_.find(id);
    Frames asked;
    if (known == known_.end()) {
        bool settled = false;
        asked = ask(id, settled);
        if (settled) known = known_.insert_or_assign(id, asked).first;
    }
    const Frames& frames = known != known_.end() ? known->second : asked;
    window.setMask(region);
    if (frames.shaped.empty()) return;
    const bool bare = std::all_of(frames.shaped.begin(), frames.shaped.end(), [](const Frame& f) { return f.bare; });
    // What the window leaves out, in device pixels, rounded as Qt sends the
    // window's shape. A bare frame simply takes the window's shape.
    QRegion outside;
    if (!region.isEmpty() && !bare) {
        outside = QRegion(QRect(QPoint(), frames.size)).subtracted(deviceRegion(region, window.devicePixelRatio()));
    }
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : outside)
        rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    for (const Frame& frame : frames.shaped) {
        // What the window keeps first, then what it gave up: no pixel it
        // keeps uncovers the windows below on the way.
        xcb_shape_combine(connection_, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, frame.window,
                          int16_t(frame.offset.x()), int16_t(frame.offset.y()), id);
        if (bare)
            xcb_shape_combine(connection_, XCB_SHAPE_SO_INTERSECT, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING,
                              frame.window, 0, 0, id);
        else if (!rectangles.empty())
            xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                                 frame.window, int16_t(frame.offset.x()), int16_t(frame.offset.y()),
                                 uint32_t(rectangles.size()), rectangles.data());
    }
    // Not sent yet: they go out with the picture drawn for the shape.
}

void X11FrameShape::seen(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY:
            known_.erase(reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window);
            break;
        case XCB_CONFIGURE_NOTIFY:
            known_.erase(reinterpret_cast<const xcb_configure_notify_event_t&>(event).window);
            break;
        case XCB_DESTROY_NOTIFY:
            known_.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
            break;
        default:
            break;
    }
}

}  // namespace quillaro::app
