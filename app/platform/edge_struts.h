// What docks and bars keep for themselves along the edges of the X screen
// (_NET_WM_STRUT_PARTIAL). A window manager that publishes no work area
// (i3) leaves it to each program to keep clear of them.
#pragma once

#include <QRect>
#include <QSize>

#include <algorithm>
#include <vector>

namespace quillaro::app {

// In the root window's pixels, as the window sets them: each edge's depth
// and the span along it that the depth covers (both ends inside).
struct EdgeStrut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;

    // The older _NET_WM_STRUT: each depth along its whole edge.
    static EdgeStrut wholeEdges(int left, int right, int top, int bottom, QSize root);
};

// `area` (a screen's, in the root window's pixels) less what the struts of
// a root window of size `root` keep on its side: a strut counts for the
// screens it reaches into.
QRect areaClearOf(QRect area, const std::vector<EdgeStrut>& struts, QSize root);

inline EdgeStrut EdgeStrut::wholeEdges(int left, int right, int top, int bottom, QSize root) {
    const int lastX = root.width() - 1, lastY = root.height() - 1;
    return {left, right, top, bottom, 0, lastY, 0, lastY, 0, lastX, 0, lastX};
}

inline QRect areaClearOf(QRect area, const std::vector<EdgeStrut>& struts, QSize root) {
    const QRect screen = area;
    for (const EdgeStrut& s : struts) {
        const auto reaches = [&](const QRect& kept) { return kept.isValid() && kept.intersects(screen); };
        if (s.top > 0 && reaches(QRect(QPoint(s.topStartX, 0), QPoint(s.topEndX, s.top - 1))))
            area.setTop(std::max(area.top(), s.top));
        if (s.bottom > 0 &&
            reaches(QRect(QPoint(s.bottomStartX, root.height() - s.bottom), QPoint(s.bottomEndX, root.height() - 1))))
            area.setBottom(std::min(area.bottom(), root.height() - s.bottom - 1));
        if (s.left > 0 && reaches(QRect(QPoint(0, s.leftStartY), QPoint(s.left - 1, s.leftEndY))))
            area.setLeft(std::max(area.left(), s.left));
        if (s.right > 0 &&
            reaches(QRect(QPoint(root.width() - s.right, s.rightStartY), QPoint(root.width() - 1, s.rightEndY))))
            area.setRight(std::min(area.right(), root.width() - s.right - 1));
    }
    return area;
}

}  // namespace quillaro::app
