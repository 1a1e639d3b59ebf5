// Arbitrary bytes as the struts a dock sets (any client may set
// _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT, in any format) on a root window
// of any size: reading them never crashes, every depth and span lies on the
// root, and what a screen keeps clear of them lies inside that screen.
#include <cstdint>
#include <cstdlib>

#include "app/platform/linux/x11_properties.h"
#include "fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    quillaro::fuzzing::FuzzBytes in{{reinterpret_cast<const char*>(data), size}};
    // The root and one screen on it, as the server's 16-bit sizes allow.
    int sizes[6];
    for (int& n : sizes) n = in.number<uint16_t>();
    const QSize root(sizes[0], sizes[1]);
    const QRect screen = QRect(sizes[2], sizes[3], sizes[4], sizes[5]) & QRect(QPoint(0, 0), root);
    const XPropertyValue partial{in.byte(), in.run()};
    const XPropertyValue whole{in.byte(), in.rest};
    const auto strut = X11Properties::strut(partial, whole, root);
    if (!strut) return 0;
    const int depths[] = {strut->left, strut->right, strut->top, strut->bottom};
    const int across[] = {root.width(), root.width(), root.height(), root.height()};
    const int ends[] = {strut->leftStartY,  strut->leftEndY,  strut->rightStartY,  strut->rightEndY,
                        strut->topStartX,   strut->topEndX,   strut->bottomStartX, strut->bottomEndX};
    for (int i = 0; i < 4; ++i)
        if (depths[i] < 0 || depths[i] > across[i]) std::abort();
    for (int i = 0; i < 8; ++i)
        if (ends[i] < 0 || ends[i] >= (i < 4 ? root.height() : root.width())) std::abort();
    if (screen.isEmpty()) return 0;
    const QRect clear = areaClearOf(screen, {*strut}, root);
    if (!clear.isEmpty() && !screen.contains(clear)) std::abort();
    return 0;
}
