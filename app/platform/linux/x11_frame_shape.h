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

    // What the display says of the windows from ours up to the root's child,
    // the window manager's frames among them, read apart from the display.
    struct Level {
        uint32_t window;
        QPoint place;  // within its parent
        QSize size;
        int border = 0;
        bool shaped = false;  // its bounding shape is set (a frame cut to a shape)
    };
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
    // The frames the levels give, ours first, each above the one before (all
    // of them when `complete`, else as many as the display answered for).
    // `settled` says whether the answer stays true while the window keeps
    // its frame and size: it is framed by shaped frames or by none. A frame
    // whose offset the display's 16-bit coordinates cannot carry is left be.
    static Frames framesOf(const std::vector<Level>& levels, bool complete, bool& settled);
    // The rectangles of a window of `size` (device pixels) outside `kept`,
    // as the display's 16-bit rectangles take them.
    static std::vector<xcb_rectangle_t> outside(QSize size, const QRegion& kept);

private:
    // Asked of the display: one round trip for each level up to the root.
    Frames ask(uint32_t window, bool& settled) const;

    xcb_connection_t* connection_;
    uint32_t root_;
    // Asked once a window's frames were cut to its shape (they stay so
    // while the window has a shape), or once it had none.
    std::map<uint32_t, Frames> known_;
};

}  // namespace quillaro::app
