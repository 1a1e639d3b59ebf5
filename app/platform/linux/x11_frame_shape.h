// Without a compositor a window manager that frames a shaped window cuts its
// frame to the window's shape too, a moment after the window changed it:
// until then what the window draws where it grew is cut away by the frame
// (and shows stale when the frame catches up), and where it shrank the
// frame still shows what was there. So our window's shape is set together
// with that of the frames cut to a shape, within the window's rectangle,
// ahead of the picture drawn for it.
#pragma once

#include <cstdint>

class QRegion;
class QWindow;
struct xcb_connection_t;

namespace quillaro::app {

// `region` as QWindow::setMask takes it (logical pixels; empty: the whole window).
void setShapeWithFrames(xcb_connection_t* connection, uint32_t root, QWindow& window, const QRegion& region);

}  // namespace quillaro::app
