// Where the image preview stands and how large its picture is, in the
// placement rules' bottom-left space: the picture at its own size, shrunk to
// 80 % of the visible frame when larger, never enlarged, in a box of at least
// 160 × 120; the window adds a margin of 18 on every side for the shadow and
// stands centred on the visible frame.
#pragma once

#include <QRectF>
#include <QSizeF>

namespace quillaro::app::PreviewLayout {

inline constexpr double margin = 18;
inline constexpr QSizeF minimumBox{160, 120};

QSizeF box(const QRectF& visibleFrame, const QSizeF& imageSize);
QRectF windowFrame(const QRectF& visibleFrame, const QSizeF& box);

}  // namespace quillaro::app::PreviewLayout
