#include "app/windows/pointer_glow_look.h"

#include <QBitmap>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace quillaro::app::PointerGlow {

QColor yellow() { return QColor::fromRgbF(1.0f, 0.776f, 0.0f); }

std::array<QPointF, 16> haloOffsets() {
    std::array<QPointF, 16> offsets;
    for (int i = 0; i < 16; ++i) {
        const double a = i * std::numbers::pi / 8;
        offsets[size_t(i)] = {haloRadius * std::cos(a), haloRadius * std::sin(a)};
    }
    return offsets;
}

Animation change(bool lit) { return lit ? Animation::spring(0.3, 0.55) : Animation::easeOut(0.25); }

QRegion haloRegion(const QImage& cursor) {
    const QSizeF size = cursor.deviceIndependentSize();
    QImage shape(QSize(int(std::ceil(size.width() + 2 * margin)), int(std::ceil(size.height() + 2 * margin))),
                 QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        const QRectF at(QPointF(margin, margin), size);
        // The halo and its shadow reach this far around the cursor's own shape.
        for (const QPointF& offset : haloOffsets()) painter.drawImage(at.translated(offset * 1.4), cursor);
        painter.drawImage(at, cursor);
    }
    return QRegion(QBitmap::fromImage(shape.createAlphaMask(Qt::ThresholdAlphaDither)));
}

}  // namespace quillaro::app::PointerGlow
