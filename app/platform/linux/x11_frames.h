// The window manager's frames around a window of ours.
#pragma once

#include <xcb/xcb.h>

#include <vector>

namespace quillaro::app {

// Up from `window` to the root: every ancestor is the window manager's,
// innermost first; the last is the root's child. Empty for a window that
// is the root's child itself.
std::vector<xcb_window_t> framesAround(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root);

}  // namespace quillaro::app
