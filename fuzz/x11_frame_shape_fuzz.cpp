// Arbitrary bytes as what the display says of the windows around ours, the
// window manager's frames (another program's windows: any place, size,
// border and shape the 16-bit fields carry), and any shape of ours: reading
// them never crashes; a frame is cut only when its bounding shape is set,
// at our window's offset within it as the levels below add up, which the
// display's coordinates carry; a bare frame is our window's rectangle at
// no offset; an answer is kept only when the walk reached the root; and
// what the window leaves out lies in it, outside what it keeps.
#include <QRegion>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/platform/linux/x11_frame_shape.h"
#include "fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    using Level = X11FrameShape::Level;
    quillaro::fuzzing::FuzzBytes in{{reinterpret_cast<const char*>(data), size}};
    const bool complete = in.byte() & 1;
    std::vector<Level> levels(in.byte() % 6);
    uint32_t window = 0;
    for (Level& level : levels) {
        level.window = ++window;
        level.place = QPoint(in.number<int16_t>(), in.number<int16_t>());
        level.size = QSize(in.number<uint16_t>(), in.number<uint16_t>());
        level.border = in.number<uint16_t>();
        level.shaped = in.byte() & 1;
    }
    QRegion kept;
    for (int count = in.byte() % 4; count > 0; --count)
        kept += QRect(in.number<int16_t>(), in.number<int16_t>(), in.number<uint16_t>(), in.number<uint16_t>());

    bool settled = true;
    const X11FrameShape::Frames frames = X11FrameShape::framesOf(levels, complete, settled);
    if (settled && (!complete || levels.empty())) std::abort();
    if (!levels.empty() && frames.size != levels.front().size) std::abort();
    QPoint offset;
    size_t next = 0;
    for (size_t above = 1; above < levels.size(); ++above) {
        offset += levels[above - 1].place + QPoint(levels[above - 1].border, levels[above - 1].border);
        if (next == frames.shaped.size() || frames.shaped[next].window != levels[above].window) continue;
        const auto& frame = frames.shaped[next++];
        if (!levels[above].shaped || frame.offset != offset || offset.x() < INT16_MIN || offset.x() > INT16_MAX ||
            offset.y() < INT16_MIN || offset.y() > INT16_MAX)
            std::abort();
        if (frame.bare && (!offset.isNull() || levels[above].border != 0 || levels[above].size != frames.size))
            std::abort();
    }
    if (next != frames.shaped.size()) std::abort();  // a frame that is none of the levels

    const QRect whole(QPoint(), frames.size);
    for (const xcb_rectangle_t& r : X11FrameShape::outside(frames.size, kept)) {
        const QRect rect(r.x, r.y, r.width, r.height);
        if (rect.isEmpty() || !whole.contains(rect) || kept.intersects(rect)) std::abort();
    }
    return 0;
}
