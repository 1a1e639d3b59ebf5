/*
 * Draws a round pin button that stands upright when pinned and leans when not. A click does not
 * change its state here: the owner passes the new state to setPinned(), which starts the lean's
 * spring, and paintContent() reads the lean at the current time.
 */
#include "app/panel/pin_button.h"

#include <QPainter>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kSide = 28, kLean = 38;

QColor faded(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

}  // namespace

// pinned_ starts as the opposite of the argument so that setPinned() does not return early and the
// tooltip and accessible name get set. The lean is then put straight at its end value.
PinButton::PinButton(bool pinned, QWidget* parent) : PressableButton(0.9, 0.12, parent), pinned_(!pinned) {
    setFixedSize(int(kSide), int(kSide));
    setCursor(Qt::PointingHandCursor);
    setPinned(pinned);
    lean_.set(pinned ? 0 : 1);
}

void PinButton::setPinned(bool pinned) {
    // Keeps an unchanged state from starting the spring again.
    if (pinned == pinned_) return;
    pinned_ = pinned;
    const QString help = pinned ? QStringLiteral("Unpin (closes on outside click)") : QStringLiteral("Pin open");
    setToolTip(help);
    setAccessibleName(help);
    animator().animate(lean_, pinned ? 0 : 1, Animation::spring(0.32, 0.55));
}

// Accepts only the circle of radius 14 round the centre: (14, 0) gives 196 <= 196 and hits, while
// the corner (0, 0) gives 392 and misses.
bool PinButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= kSide * kSide / 4;
}

void PinButton::paintContent(QPainter& p, double hover) {
    const QRectF box(0, 0, kSide, kSide);
    p.setPen(Qt::NoPen);
    if (pinned_) {
        p.setBrush(faded(Palette::amber(), 0.16));
        p.drawEllipse(box);
        p.setPen(QPen(faded(Palette::amber(), 0.45), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the outline stays inside the box.
        p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    } else if (hover > 0) {
        p.setBrush(QColor(255, 255, 255, int(std::lround(255 * 0.08 * hover))));
        p.drawEllipse(box);
    }
    const QColor color = pinned_ ? Palette::amber() : mixColors(Palette::muted(), Palette::text(), hover);
    p.save();
    // Moving the origin to the centre first makes the icon turn about its own middle, by 38
    // degrees at a lean of 1.
    p.translate(box.center());
    p.rotate(kLean * lean_.value(now()));
    const double side = IconSet::side(11.5);
    IconSet::paint(p, pinned_ ? QStringLiteral("pin.fill") : QStringLiteral("pin"),
                   QRectF(-side / 2, -side / 2, side, side), 11.5, color, QFont::DemiBold);
    p.restore();
}

}  // namespace quillaro::app
