/*
 * Climbs the window tree one parent at a time, waiting for the server's answer at each level.
 */
#include "app/platform/linux/x11_frames.h"

#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

std::vector<xcb_window_t> framesAround(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root) {
    std::vector<xcb_window_t> frames;
    for (xcb_window_t child = window;;) {
        auto tree = xcbReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, child), nullptr));
        // A failed query ends the climb too, giving the frames found so far.
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE) return frames;
        child = tree->parent;
        frames.push_back(child);
    }
}

}  // namespace quillaro::app
