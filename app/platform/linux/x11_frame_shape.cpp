#include "app/platform/linux/x11_frame_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QRegion>
#include <QWindow>

#include <vector>

#include "app/platform/device_pixels.h"
#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace {

struct Frame {
    xcb_window_t window;
    QPoint offset;  // of our window within it
};

// The frames around `window` that are cut to a shape, and our window's size, in device pixels.
std::vector<Frame> shapedFrames(xcb_connection_t* connection, uint32_t root, xcb_window_t window, QSize& size) {
    std::vector<Frame> frames;
    QPoint offset;
    // Up from the window to the root: every ancestor is the window manager's.
    // A level's questions go out together, so each costs one round trip.
    xcb_window_t child = window;
    auto treeAsked = xcb_query_tree(connection, child);
    auto placeAsked = xcb_get_geometry(connection, child);
    for (;;) {
        auto tree = xcbReply(xcb_query_tree_reply(connection, treeAsked, nullptr));
        auto place = xcbReply(xcb_get_geometry_reply(connection, placeAsked, nullptr));
        if (!tree || !place) break;
        if (child == window) size = QSize(place->width, place->height);
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        offset += QPoint(place->x + place->border_width, place->y + place->border_width);
        child = tree->parent;
        auto extentsAsked = xcb_shape_query_extents(connection, child);
        treeAsked = xcb_query_tree(connection, child);
        placeAsked = xcb_get_geometry(connection, child);
        auto extents = xcbReply(xcb_shape_query_extents_reply(connection, extentsAsked, nullptr));
        // A frame that is a plain rectangle shows the window's own cut.
        if (extents && extents->bounding_shaped) frames.push_back({child, offset});
    }
    return frames;
}

}  // namespace

void setShapeWithFrames(xcb_connection_t* connection, uint32_t root, QWindow& window, const QRegion& region) {
    const auto id = xcb_window_t(window.winId());
    QSize size;
    // Asked before the window's shape is set: a question sends what waits to be sent.
    const std::vector<Frame> frames = shapedFrames(connection, root, id, size);
    window.setMask(region);
    if (frames.empty()) return;
    // What the window leaves out, in device pixels, rounded as Qt sends the window's shape.
    QRegion outside;
    if (!region.isEmpty()) {
        outside = QRegion(QRect(QPoint(), size)).subtracted(deviceRegion(region, window.devicePixelRatio()));
    }
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : outside)
        rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    for (const Frame& frame : frames) {
        // What the window keeps first, then what it gave up: no pixel it
        // keeps uncovers the windows below on the way.
        xcb_shape_combine(connection, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, frame.window,
                          int16_t(frame.offset.x()), int16_t(frame.offset.y()), id);
        if (!rectangles.empty())
            xcb_shape_rectangles(connection, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                                 frame.window, int16_t(frame.offset.x()), int16_t(frame.offset.y()),
                                 uint32_t(rectangles.size()), rectangles.data());
    }
    // Not sent yet: they go out with the picture drawn for the shape.
}

}  // namespace quillaro::app
