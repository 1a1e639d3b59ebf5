#include "app/popup/panel_shadow.h"

#include <QPainter>

#include "app/look/alpha_blur.h"
#include "app/look/picture.h"

namespace quillaro::app {

namespace {

// Further in than any corner's rounding.
constexpr int kInside = 2 * int(PanelShadow::blur);

// What the shadow covers around `card`, within `bounds`: all but the card's
// inside clear of its rounded corners.
QRegion area(const QRect& bounds, const QRect& card) {
    return QRegion(bounds) - card.adjusted(kInside, kInside, -kInside, -kInside);
}

}  // namespace

void PanelShadow::paint(QPainter& painter, const QRectF& bounds, const QRectF& card, const QPainterPath& outline,
                        const QRegion& repainted) {
    // A repaint inside the card shows none of the shadow.
    if ((repainted & area(bounds.toAlignedRect(), card.toAlignedRect())).isEmpty()) return;
    const qreal ratio = pictureRatio(painter);
    if (picture_.isNull() || bounds_ != bounds.size() || card_ != card.size() || picture_.devicePixelRatio() != ratio) {
        bounds_ = bounds.size();
        card_ = card.size();
        picture_ = clearPicture(bounds.size(), ratio);
        QPainter shadow(&picture_);
        paintBlurredShadow(shadow, outline.translated(card.topLeft() - bounds.topLeft()),
                           QColor::fromRgbF(0, 0, 0, float(opacity)), blur, {0, drop});
    }
    painter.drawImage(bounds.topLeft(), picture_);
}

}  // namespace quillaro::app
