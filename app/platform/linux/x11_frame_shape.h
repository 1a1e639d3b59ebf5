// Without a compositor a window manager that frames a shaped window cuts its
// frame to the window's shape too, a moment after the window changed it:
// until then what the window draws where it grew is cut away by the frame
// (and shows stale when the frame catches up), and where it shrank the
// frame still shows what was there. So each time our window's shape changes,
// the frames cut to a shape take the window's new one within its rectangle
// at once, before the frame drawn for that shape is shown.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace quillaro::app {

void cutFramesToShape(xcb_connection_t* connection, uint32_t root, uint32_t window);

}  // namespace quillaro::app
