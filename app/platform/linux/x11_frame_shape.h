// Without a compositor a window manager that frames a shaped window cuts its
// frame to the window's shape too, a moment after the window changed it:
// until then what the window draws where it grew is cut away by the frame
// (and shows stale when the frame catches up), and where it shrank the
// frame still shows what was there. So our window's shape is set together
// with that of the frames cut to a shape, within the window's rectangle,
// ahead of the picture drawn for it.
#pragma once

#include <QPoint>
#include <QSize>
#include <xcb/xcb.h>

#include <cstdint>
#include <map>
#include <vector>

class QRegion;
class QWindow;

namespace quillaro::app {

class X11FrameShape {
public:
    X11FrameShape(xcb_connection_t* connection, uint32_t root) : connection_(connection), root_(root) {}

    // `region` as QWindow::setMask takes it (logical pixels; empty: the whole window).
    void set(QWindow& window, const QRegion& region);
    // Each of the display's events: a window framed anew, moved, resized or
    // destroyed has its frames looked for again at its next shape.
    void seen(const xcb_generic_event_t& event);

private:
    struct Frame {
        uint32_t window;
        QPoint offset;  // of our window within it
        // Nothing of its own shows: it is our window's rectangle, no more.
        bool bare = false;
    };
    // The frames around a window that are cut to a shape, and the window's size, in device pixels.
    struct Frames {
        std::vector<Frame> shaped;
        QSize size;
    };
    // Asked of the display: one round trip for each level up to the root.
    // `settled` says whether the answer stays true while the window keeps
    // its frame and size: it is framed by shaped frames or by none.
    Frames ask(uint32_t window, bool& settled) const;

    xcb_connection_t* connection_;
    uint32_t root_;
    // Asked once a window's frames were cut to its shape (they stay so
    // while the window has a shape), or once it had none.
    std::map<uint32_t, Frames> known_;
};

}  // namespace quillaro::app
