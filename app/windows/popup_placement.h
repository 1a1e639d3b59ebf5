// PopupPlacement: where a card that opens at the pointer goes: beside the
// pointer, on the pointer's screen, inside that screen's edges. Works in the
// bottom-left space (y up) that app/platform/screen_space.h converts from.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

namespace quillaro::app::PopupPlacement {

// `screens` are the visible frames in the system's order. Pure.
QRectF frame(QPointF pointer, QSizeF requestedSize, const std::vector<QRectF>& screens, double inset, double gap);

}  // namespace quillaro::app::PopupPlacement
