/*
 * Draws a capsule button with an optional symbol, a title and an optional key hint, and lets it
 * come and go. The animated presence_ carries that: setPresent moves its target, the animator's
 * frames hide the widget once it has run out, and paintContent turns its current value into
 * opacity and scale. The natural width is built from cached text widths, while the paint fills the
 * width the widget has and lays the content out from the left.
 */
#include "app/popup/small_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"

namespace quillaro::app {

namespace {

constexpr double kPadding = 8.1;
constexpr double kSpacing = 4.5;
constexpr double kSymbolSize = 9;
constexpr double kHoverDepth = 1.7;  // the well's opacity under the pointer
constexpr double kEnterScale = 0.8;

QFont chipTitleFont() { return uiFont(9.9, QFont::Medium); }
QFont chipKeyFont() { return uiFont(8.1, QFont::DemiBold); }

}  // namespace

SmallChip::SmallChip(const QString& symbol, const QString& title, const QString& key, QWidget* parent,
                     const quillaro::Clock* clock)
    : PressableButton(0.95, 0.12, parent, clock), symbol_(symbol), key_(key) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
    // A chip that has faded out takes no clicks.
    connect(&animator(), &Animator::frame, this, [this] {
        // Both tests are needed: a chip that is just coming in may also stand at 0, but its target
        // is already 1, so it stays shown.
        if (!present() && presence_.value(now()) <= 0) hide();
    });
}

void SmallChip::setTitle(const QString& title) {
    // Returning early also keeps a width that a row has given the chip, which the resize below
    // would replace with the natural one.
    if (title == text()) return;
    setText(title);
    resize(sizeHint());
    update();
}

void SmallChip::setScheme(ColorScheme scheme) {
    theme_.scheme = scheme;
    update();
}

void SmallChip::setPresent(bool present) {
    if (present) show();
    animator().set(presence_, present ? 1 : 0);
    if (!present) hide();
}

void SmallChip::setPresent(bool present, const Animation& animation) {
    const double target = present ? 1 : 0;
    // Shown before the fade starts, since a hidden widget isn't painted. On the way out the frame
    // handler does the hiding, so the fade can be seen.
    if (present) show();
    // A repeated call with the same target leaves a running animation alone.
    if (target != presence_.target()) animator().animate(presence_, target, animation);
}

double SmallChip::titleWidth() const {
    // The negative width marks "not measured yet": with an empty title measured_ equals text()
    // from the start, so comparing the texts wouldn't be enough.
    if (measured_ != text() || titleWidth_ < 0) {
        measured_ = text();
        titleWidth_ = QFontMetricsF(chipTitleFont()).horizontalAdvance(measured_);
    }
    return titleWidth_;
}

double SmallChip::naturalWidth() const {
    double width = titleWidth();
    if (!symbol_.isEmpty()) width += IconSet::side(kSymbolSize) + kSpacing;
    if (!key_.isEmpty()) {
        // The key is set only in the constructor, so its width never has to be measured again.
        if (keyWidth_ < 0) keyWidth_ = QFontMetricsF(chipKeyFont()).horizontalAdvance(key_);
        width += kSpacing + keyWidth_;
    }
    return width + 2 * kPadding;
}

QSize SmallChip::sizeHint() const { return {int(std::ceil(naturalWidth())), int(std::ceil(chipHeight))}; }

void SmallChip::paintContent(QPainter& p, double hover) {
    // An animation may overshoot its target, so opacity and scale work from a value held between 0
    // and 1.
    const double presence = std::clamp(presence_.value(now()), 0.0, 1.0);
    if (presence <= 0) return;
    const QRectF box(0, (height() - chipHeight) / 2, width(), chipHeight);
    p.setOpacity(presence);
    // Half present gives 0.8 + 0.2 * 0.5 = 0.9.
    const double scale = kEnterScale + (1 - kEnterScale) * presence;
    // Moving the centre to the origin and back makes the chip scale about its centre and not its
    // top left corner.
    p.translate(box.center());
    p.scale(scale, scale);
    p.translate(-box.center());

    const QPainterPath capsule = continuousRoundedRect(box, chipHeight / 2);
    // The factor runs from 1 without hover to 1.7 at full hover; halfway it is 1.35.
    p.fillPath(capsule, fadedBy(theme_.controlFill(), 1 + (kHoverDepth - 1) * hover));

    const QColor ink = fadedBy(theme_.primaryText(), 0.85);
    double x = box.left() + kPadding;
    if (!symbol_.isEmpty()) {
        const double side = IconSet::side(kSymbolSize);
        IconSet::paint(p, symbol_, QRectF(x, box.center().y() - side / 2, side, side), kSymbolSize, ink, QFont::Medium);
        x += side + kSpacing;
    }
    p.setFont(chipTitleFont());
    p.setPen(ink);
    const double titleWidth = this->titleWidth();
    p.drawText(QRectF(x, box.top(), titleWidth + 1, chipHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
    // Advances by the bare measured width, without the 1 of slack in the title's rectangle, to
    // agree with naturalWidth.
    x += titleWidth + kSpacing;
    if (!key_.isEmpty()) {
        p.setFont(chipKeyFont());
        p.setPen(theme_.secondaryText());
        p.drawText(QRectF(x, box.top(), box.right() - x, chipHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   key_);
    }
}

}  // namespace quillaro::app
