/*
 * Two capsule buttons that paint themselves from a text, a count and a selection value running
 * from 0 to 1. A setter changes the state and asks for a repaint or starts a move; paintContent
 * then reads the selection at the current time and derives every colour from it. sizeHint and
 * paintContent add up the same paddings, gaps and fonts separately, so a change to one of these
 * numbers belongs in both.
 */
#include "app/panel/sessions_controls.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/panel/home_colors.h"

namespace quillaro::app {

namespace {

using HomeColors::white;

// Draws `text` at x on the vertical middle of `box`; gives its width.
double drawRun(QPainter& p, const QRectF& box, double x, const QString& text, const QFont& font, const QColor& color) {
    // The box is one pixel wider than the measured text, to leave room for rounding. The width
    // returned is without that pixel, so callers can place the next run from it.
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRectF(x, box.top(), width + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text);
    return width;
}

// Replaces the alpha and does not multiply it: a colour that was already translucent ends at
// exactly `alpha`.
QColor controlFaded(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Compares with the target, not the value on show, so repeating a state while it is still moving
// neither restarts the move nor cuts it short, even with `animated` false.
void select(AnimatedValue& selection, bool selected, bool animated, Animator& animator) {
    const double target = selected ? 1 : 0;
    if (target == selection.target()) return;
    if (animated) animator.animate(selection, target, Motion::snappy);
    else animator.set(selection, target);
}

// A spring can run past its target. Without the clamp a value such as 1.05 would reach the colour
// mix and the alphas.
double clamped(const AnimatedValue& selection, double now) { return std::clamp(selection.value(now), 0.0, 1.0); }

// Built on the first call and then shared, so sizeHint measures with the very font that
// paintContent draws with. The three fonts below work the same way.
const QFont& tabTitleFont() {
    static const QFont font = uiFont(12, QFont::DemiBold);
    return font;
}
const QFont& tabCountFont() {
    static const QFont font = uiFont(10.5, QFont::DemiBold);
    return font;
}
const QFont& chipLabelFont() {
    static const QFont font = uiFont(11, QFont::DemiBold);
    return font;
}
const QFont& chipCountFont() {
    static const QFont font = uiFont(10, QFont::Medium);
    return font;
}

}  // namespace

TabButton::TabButton(const QString& title, QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(0.96, 0, parent, clock), title_(title) {
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(28);
}

void TabButton::setCount(int count) {
    if (count == count_) return;
    count_ = count;
    // The width depends on the digits: going from 9 to 10 needs a wider button, so the layout has
    // to ask for sizeHint again.
    updateGeometry();
    update();
}

void TabButton::setSelected(bool selected, bool animated) { select(selection_, selected, animated, animator()); }

double TabButton::selection(double now) const { return clamped(selection_, now); }

QSize TabButton::sizeHint() const {
    // 24 is the padding of 12 on both sides and 5 the gap before the count. Texts 40.2 and 7.1
    // wide give 76.3, rounded up to 77 so that the count is not cut.
    const double width = 24 + QFontMetricsF(tabTitleFont()).horizontalAdvance(title_) + 5 +
                         QFontMetricsF(tabCountFont()).horizontalAdvance(QString::number(count_));
    return {int(std::ceil(width)), 28};
}

void TabButton::paintContent(QPainter& p, double) {
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    const double on = selection(now());
    if (on > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.1 * on));
        p.drawPath(continuousCapsule(box));
    }
    const QColor color = mixColors(Palette::muted(), Palette::text(), on);
    // A title 40 wide puts the count at 12 + 40 + 5 = 57.
    const double x = 12 + drawRun(p, box, 12, title_, tabTitleFont(), color) + 5;
    drawRun(p, box, x, QString::number(count_), tabCountFont(), controlFaded(color, 0.6));
}

AgentChip::AgentChip(const QString& label, std::optional<QColor> dot, QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(0.96, 0, parent, clock), label_(label), dot_(dot) {
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(24);
}

void AgentChip::setCount(int count) {
    if (count == count_) return;
    count_ = count;
    updateGeometry();
    update();
}

void AgentChip::setSelected(bool selected, bool animated) { select(selection_, selected, animated, animator()); }

double AgentChip::selection(double now) const { return clamped(selection_, now); }

QSize AgentChip::sizeHint() const {
    double width = 20 + QFontMetricsF(chipLabelFont()).horizontalAdvance(label_) + 5 +
                   QFontMetricsF(chipCountFont()).horizontalAdvance(QString::number(count_));
    // The dot's diameter and the gap after it, the same step that paintContent moves x by.
    if (dot_) width += 6 + 5;
    return {int(std::ceil(width)), 24};
}

void AgentChip::paintContent(QPainter& p, double) {
    const QRectF box(QPointF(0, 0), QSizeF(size()));
    const double radius = box.height() / 2;
    const double on = selection(now());
    p.setPen(Qt::NoPen);
    // The fill is faintly there even when unselected: alpha 0.03 at rest, 0.065 halfway and 0.1
    // when selected.
    p.setBrush(white(0.03 + 0.07 * on));
    p.drawPath(continuousRoundedRect(box, radius));
    if (on > 0) {
        p.setPen(QPen(white(0.18 * on), 1));
        p.setBrush(Qt::NoBrush);
        // A pen 1 wide straddles its path, so the path is drawn in by half a pixel to keep the
        // whole line inside the widget. At height 24 the radius goes from 12 to 11.5, which keeps
        // the outline parallel to the fill's edge.
        p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
    double x = 10;
    if (dot_) {
        p.setPen(Qt::NoPen);
        p.setBrush(*dot_);
        p.drawEllipse(QRectF(x, box.center().y() - 3, 6, 6));
        x += 6 + 5;
    }
    const QColor color = mixColors(Palette::muted(), Palette::text(), on);
    x += drawRun(p, box, x, label_, chipLabelFont(), color) + 5;
    drawRun(p, box, x, QString::number(count_), chipCountFont(), controlFaded(color, 0.55));
}

}  // namespace quillaro::app
