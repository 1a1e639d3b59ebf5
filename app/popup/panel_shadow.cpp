#include "app/popup/panel_shadow.h"

#include <QPainter>

#include <cmath>

#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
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

// The side of the short card: long enough that its middle sees nothing of
// its corners once blurred and dropped, so every line of the shadow across
// a side is the same from there on.
int shortSide(double corner, int side) {
    const double reach = continuousCornerReach(QRectF(0, 0, side, side), corner);
    return std::min(side, 2 * int(std::ceil(reach + 1.5 * PanelShadow::blur + PanelShadow::drop + 1)));
}

// `rect` in device pixels at `ratio`.
QRect onDevice(const QRect& rect, qreal ratio) {
    const auto at = [ratio](int v) { return int(std::lround(v * ratio)); };
    return QRect(QPoint(at(rect.left()), at(rect.top())),
                 QPoint(at(rect.left() + rect.width()) - 1, at(rect.top() + rect.height()) - 1));
}

// The three spans along one side of the picture (`length` pixels, drawn
// out about `middle`) and where each goes in a shadow `cut` pixels longer.
struct Spans {
    int from[3], size[3], to[3], toSize[3];
};
Spans spans(int length, int middle, int cut) {
    return {{0, middle, middle + 1},
            {middle, 1, length - middle - 1},
            {0, middle, middle + 1 + cut},
            {middle, 1 + cut, length - middle - 1}};
}

}  // namespace

void PanelShadow::paint(QPainter& painter, const QRect& bounds, const QRect& card, double corner,
                        const QRegion& repainted) {
    // A repaint inside the card shows none of the shadow.
    if ((repainted & area(bounds, card)).isEmpty()) return;
    const qreal ratio = pictureRatio(painter);
    const QMargins margins(card.left() - bounds.left(), card.top() - bounds.top(), bounds.right() - card.right(),
                           bounds.bottom() - card.bottom());
    const QSize shortCard(shortSide(corner, card.width()), shortSide(corner, card.height()));
    const QRect shortBounds = QRect(QPoint(), shortCard).marginsAdded(margins);
    if (picture_.isNull() || shortCard_ != shortCard || margins_ != margins || corner_ != corner ||
        picture_.devicePixelRatio() != ratio) {
        shortCard_ = shortCard;
        margins_ = margins;
        corner_ = corner;
        picture_ = clearPicture(shortBounds.size(), ratio);
        QPainter shadow(&picture_);
        const QRectF box(QPointF(margins.left(), margins.top()), QSizeF(shortCard));
        paintBlurredShadow(shadow, continuousRoundedRect(box, corner), QColor::fromRgbF(0, 0, 0, float(opacity)),
                           blur, {0, drop});
    }

    // In device pixels, piece by piece: the middle of each side drawn out
    // from the one line across the short card's middle.
    const QRect target = onDevice(bounds, ratio);
    const QPoint middle = onDevice(QRect(QPoint(margins.left(), margins.top()) +
                                             QPoint(shortCard.width() / 2, shortCard.height() / 2),
                                         QSize(1, 1)),
                                   ratio)
                              .topLeft();
    const Spans across = spans(picture_.width(), middle.x(), target.width() - picture_.width());
    const Spans down = spans(picture_.height(), middle.y(), target.height() - picture_.height());
    painter.save();
    painter.resetTransform();
    painter.scale(1 / ratio, 1 / ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) continue;  // under the card
            const QRect from(across.from[column], down.from[row], across.size[column], down.size[row]);
            const QRect to(target.left() + across.to[column], target.top() + down.to[row], across.toSize[column],
                           down.toSize[row]);
            if (!from.isEmpty()) painter.drawImage(to, picture_, from);
        }
    painter.restore();
}

}  // namespace quillaro::app
