/*
 * Draws a copy capsule with a symbol, title, detail text and key badge. paintContent() works the
 * layout out anew on each paint, from both ends toward the detail, which gets the width that is
 * left. setDone() moves the target of one animated value, and the fill, ink, symbol and title all
 * follow from it. PressableButton supplies the hover value and the animator.
 */
#include "app/popup/handoff_copy_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/handoff_motion.h"
#include "app/popup/handoff_texts.h"

namespace quillaro::app {

namespace {

constexpr double kCopyPadding = 10.8;
constexpr double kSpacing = 6.3;
constexpr double kCopySymbolSize = 9.9;
constexpr double kBadgePadding = 4.5;
constexpr double kBadgeSide = 15.3;
constexpr double kBadgeRadius = 4.5;
constexpr double kDetailOpacity = 0.65;
constexpr double kHoverLift = 0.05;  // brightness under the pointer
const Animation kDoneChange = Animation::spring(0.35, 0.7);

QFont titleFont() { return uiFont(11.25, QFont::DemiBold); }
QFont detailFont() { return uiFont(9.45); }
QFont badgeFont() { return uiFont(9, QFont::DemiBold); }

// The white gets the colour's own alpha, and that alpha is put back after the mix, so a
// translucent fill turns lighter without turning more opaque.
QColor brighter(const QColor& color, double amount) {
    QColor lifted = mixColors(color, QColor(255, 255, 255, color.alpha()), amount);
    lifted.setAlphaF(color.alphaF());
    return lifted;
}

}  // namespace

HandoffCopyButton::HandoffCopyButton(const QString& title, const QString& key, bool primary, QWidget* parent,
                       const quillaro::Clock* clock)
    : PressableButton(0.96, 0.12, parent, clock), title_(title), key_(key), primary_(primary) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
}

void HandoffCopyButton::setDetail(const QString& detail) {
    detail_ = detail;
    update();
}

void HandoffCopyButton::setDone(bool done) {
    const double target = done ? 1 : 0;
    // The card calls this on every refresh; without the check the spring would start again each
    // time.
    if (target == done_.target()) return;
    animator().animate(done_, target, kDoneChange);
    setAccessibleName(done ? HandoffTexts::copiedTitle : title_);
}

void HandoffCopyButton::setScheme(ColorScheme scheme) {
    theme_.scheme = scheme;
    update();
}

void HandoffCopyButton::paintContent(QPainter& p, double hover) {
    // The spring may pass 1, which the colour mixes must not see. The title goes by the target
    // instead and changes at once, while the colours still blend.
    const double done = std::clamp(done_.value(now()), 0.0, 1.0);
    const bool showsDone = done_.target() == 1;
    // The card rounds the button's geometry out to whole pixels, so the capsule is centred in a
    // widget that may be a little taller.
    const QRectF box(0, (height() - capsuleHeight) / 2, width(), capsuleHeight);

    const QColor rest = primary_ ? Palette::cream() : theme_.controlFill();
    const QColor fill = brighter(mixColors(rest, Palette::green(), done), kHoverLift * hover);
    const QPainterPath capsule = continuousRoundedRect(box, capsuleHeight / 2);
    p.fillPath(capsule, fill);

    const QColor restInk = primary_ ? grey(0.1) : theme_.primaryText();
    const QColor ink = mixColors(restInk, Qt::white, done);
    double x = box.left() + kCopyPadding;
    const double side = IconSet::side(kCopySymbolSize);
    // The symbol swaps with the done spring: the old one shrinks away, the new one grows in.
    const auto swap = HandoffMotion::symbolSwap(done_.value(now()));
    const QRectF symbol(x, box.center().y() - side / 2, side, side);
    p.save();
    // Multiplied, so an opacity already set on the painter still counts. The two translations
    // below make the symbol scale about its own centre.
    p.setOpacity(p.opacity() * swap.opacity);
    p.translate(symbol.center());
    p.scale(swap.scale, swap.scale);
    p.translate(-symbol.center());
    IconSet::paint(p, swap.showsSecond ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), symbol, kCopySymbolSize,
                   ink, QFont::Bold);
    p.restore();
    x += side + kSpacing;

    const QString title = showsDone ? HandoffTexts::copiedTitle : title_;
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(title);
    p.setPen(ink);
    p.setFont(titleFont());
    p.drawText(QRectF(x, box.top(), titleWidth + 1, capsuleHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               title);
    x += titleWidth + kSpacing;

    const QFontMetricsF badgeMetrics(badgeFont());
    // A short key gives a square badge: a text 6 wide makes 6 + 9 = 15, raised to 15.3, while one
    // 20 wide gets 29.
    const double badgeWidth = std::max(kBadgeSide, badgeMetrics.horizontalAdvance(key_) + 2 * kBadgePadding);
    const QRectF badge(box.right() - kCopyPadding - badgeWidth, box.center().y() - kBadgeSide / 2, badgeWidth, kBadgeSide);
    p.setFont(detailFont());
    p.setPen(fadedBy(ink, kDetailOpacity));
    // In a button 206 wide with a square badge the detail may run to 206 - 10.8 - 15.3 - 6.3 =
    // 173.6, so from x = 110 it has 63.6. Without room the box is held at 0 rather than turning
    // negative.
    p.drawText(QRectF(x, box.top(), std::max(0.0, badge.left() - kSpacing - x), capsuleHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(detailFont()).elidedText(detail_, Qt::ElideRight, badge.left() - kSpacing - x));

    const QPainterPath plate = continuousRoundedRect(badge, kBadgeRadius);
    p.fillPath(plate, primary_ ? blackAt(0.14) : theme_.controlFill());
    p.setFont(badgeFont());
    p.setPen(ink);
    p.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, key_);
}

}  // namespace quillaro::app
