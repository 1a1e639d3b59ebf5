#include "app/look/drop_shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/look/alpha_blur.h"

namespace quillaro::app {

namespace {

// The reduced copy keeps a blur of about this radius in its own pixels.
constexpr qreal kReducedBlur = 3;

}  // namespace

int DropShadow::margin() const {
    return int(std::ceil(blur + std::max(std::abs(offset.x()), std::abs(offset.y()))));
}

void castShadow(QImage& picture, const DropShadow& shadow) {
    if (picture.isNull() || shadow.color.alpha() == 0) return;
    // In the picture's pixels, as the alpha blur counts a radius (twice the
    // Gaussian's deviation).
    const qreal blur = shadow.blur / 2 * picture.devicePixelRatio();
    const qreal shrink = std::max<qreal>(1, blur / kReducedBlur);
    const QSize reduced(std::max(1, int(std::ceil(picture.width() / shrink))),
                        std::max(1, int(std::ceil(picture.height() / shrink))));
    QImage mask = blurAlphaMask(picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), blur / shrink);
    mask.setDevicePixelRatio(1);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(shadow.color);
    QPainter tint(&tinted);
    tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tint.drawImage(0, 0, mask);
    tint.end();
    QPainter behind(&picture);
    behind.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    behind.setRenderHint(QPainter::SmoothPixmapTransform);
    behind.drawImage(QRectF(shadow.offset, picture.deviceIndependentSize()), tinted);
}

}  // namespace quillaro::app
