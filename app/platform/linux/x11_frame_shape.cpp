#include "app/platform/linux/x11_frame_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QRegion>
#include <QWindow>

#include <algorithm>
#include <cstdint>

#include "app/platform/device_pixels.h"
#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace {

bool fits16(int n) { return n >= INT16_MIN && n <= INT16_MAX; }

}  // namespace

X11FrameShape::Frames X11FrameShape::ask(uint32_t window, bool& settled) const {
    std::vector<Level> levels;
    // Up from the window to the root: every ancestor is the window manager's.
    // A level's questions go out together, so each costs one round trip.
    xcb_window_t child = window;
    bool shaped = false;
    auto treeAsked = xcb_query_tree(connection_, child);
    auto placeAsked = xcb_get_geometry(connection_, child);
    for (;;) {
        auto tree = xcbReply(xcb_query_tree_reply(connection_, treeAsked, nullptr));
        auto place = xcbReply(xcb_get_geometry_reply(connection_, placeAsked, nullptr));
        if (!tree || !place) return framesOf(levels, false, settled);
        levels.push_back(
            {child, QPoint(place->x, place->y), QSize(place->width, place->height), place->border_width, shaped});
        if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) break;
        child = tree->parent;
        auto extentsAsked = xcb_shape_query_extents(connection_, child);
        treeAsked = xcb_query_tree(connection_, child);
        placeAsked = xcb_get_geometry(connection_, child);
        auto extents = xcbReply(xcb_shape_query_extents_reply(connection_, extentsAsked, nullptr));
        shaped = extents && extents->bounding_shaped;
    }
    return framesOf(levels, true, settled);
}

X11FrameShape::Frames X11FrameShape::framesOf(const std::vector<Level>& levels, bool complete, bool& settled) {
    Frames found;
    if (levels.empty()) {
        settled = false;
        return found;
    }
    found.size = levels.front().size;
    QPoint offset;
    for (size_t above = 1; above < levels.size(); ++above) {
        const Level& inside = levels[above - 1];
        offset += inside.place + QPoint(inside.border, inside.border);
        const Level& frame = levels[above];
        // A frame that is a plain rectangle shows the window's own cut.
        if (!frame.shaped || !fits16(offset.x()) || !fits16(offset.y())) continue;
        found.shaped.push_back(
            {frame.window, offset, offset.isNull() && frame.border == 0 && frame.size == found.size});
    }
    // A frame not cut yet may be cut once the window manager sees our shape.
    settled = complete && (levels.size() == 1 || !found.shaped.empty());
    return found;
}

std::vector<xcb_rectangle_t> X11FrameShape::outside(QSize size, const QRegion& kept) {
    // The display's coordinates reach no further.
    const QRect window = QRect(QPoint(), size) & QRect(0, 0, INT16_MAX, INT16_MAX);
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : QRegion(window).subtracted(kept))
        rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    return rectangles;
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
    const std::vector<xcb_rectangle_t> rectangles =
        region.isEmpty() || bare ? std::vector<xcb_rectangle_t>()
                                 : outside(frames.size, deviceRegion(region, window.devicePixelRatio()));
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
