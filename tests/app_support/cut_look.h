// What a window of ours shows on a display without a compositor, as a
// picture to compare with a golden: its pixels of at least half opacity at
// full strength over a plain backdrop, the rest of its rectangle the
// backdrop. The window must be followed by a WindowShape that was told no
// compositor runs, and shown, so that it draws its look for a cut window.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "app/windows/window_shape.h"

namespace quillaro::testing {

inline QImage shownCut(QWidget& window, qreal ratio, const QColor& backdrop) {
    QImage shown = quillaro::app::WindowShape::painted(window, ratio).shown;
    QImage picture(shown.size(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(backdrop);
    QPainter(&picture).drawImage(QPointF(), shown);
    return picture;
}

}  // namespace quillaro::testing
