#include "app/platform/linux/x11_frame_shape.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <QRegion>

#include <vector>

#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace {

std::vector<xcb_rectangle_t> rectanglesOf(const QRegion& region) {
    std::vector<xcb_rectangle_t> rectangles;
    for (const QRect& rect : region)
        rectangles.push_back({int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())});
    return rectangles;
}

}  // namespace

void cutFramesToShape(xcb_connection_t* connection, uint32_t root, uint32_t window) {
    // The window's shape as the server has it, in its own device pixels.
    auto geometry = xcbReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    auto shape = xcbReply(xcb_shape_get_rectangles_reply(
        connection, xcb_shape_get_rectangles(connection, window, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!geometry || !shape) return;
    QRegion inside;
    const auto* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(shape.get()); ++i)
        inside += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    const std::vector<xcb_rectangle_t> outside =
        rectanglesOf(QRegion(0, 0, geometry->width, geometry->height).subtracted(inside));
    int x = 0, y = 0;
    // Up from the window to the root: every ancestor is the window manager's.
    for (xcb_window_t child = window;;) {
        auto tree = xcbReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, child), nullptr));
        auto place = xcbReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr));
        if (!tree || !place || tree->parent == root || tree->parent == XCB_WINDOW_NONE) break;
        x += place->x + place->border_width;
        y += place->y + place->border_width;
        child = tree->parent;
        auto extents = xcbReply(
            xcb_shape_query_extents_reply(connection, xcb_shape_query_extents(connection, child), nullptr));
        // A frame that is a plain rectangle shows the window's own cut.
        if (!extents || !extents->bounding_shaped) continue;
        // What the window keeps first, then what it gave up: no pixel it
        // keeps uncovers the windows below on the way.
        xcb_shape_combine(connection, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING, child,
                          int16_t(x), int16_t(y), window);
        if (!outside.empty())
            xcb_shape_rectangles(connection, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                                 child, int16_t(x), int16_t(y), uint32_t(outside.size()), outside.data());
    }
    xcb_flush(connection);
}

}  // namespace quillaro::app
