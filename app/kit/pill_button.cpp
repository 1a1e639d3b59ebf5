/*
 * Draws a capsule filled by kind, then a centred row of title and key hint. sizeHint and
 * paintContent measure that row separately with the same font, gap and hint size, so a change to
 * one must be made in the other. Hover and the press transform come from the base class.
 */
#include "app/kit/pill_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/kit/key_hint.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kHeight = 30;
constexpr double kPillPadding = 14;
constexpr double kHintGap = 6;

QFont titleFont() { return uiFont(12, QFont::DemiBold); }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

// The hover fade of 0 makes the hover amount jump between 0 and 1, which is why paintContent only
// tests whether it is above 0.
PillButton::PillButton(const QString& title, Kind kind, std::optional<QString> hint, QWidget* parent,
                       const quillaro::Clock* clock)
    : PressableButton(0.96, 0, parent, clock), kind_(kind), hint_(std::move(hint)) {
    setText(title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void PillButton::setTitle(const QString& title) {
    setText(title);
    updateGeometry();
}

void PillButton::setKind(Kind kind) {
    kind_ = kind;
    update();
}

void PillButton::setHint(std::optional<QString> hint) {
    hint_ = std::move(hint);
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const {
    double width = QFontMetricsF(titleFont()).horizontalAdvance(text());
    if (hint_) width += kHintGap + KeyHint::sizeFor(*hint_).width();
    // Rounded up so that no fraction of the text is lost: a 40.3 px title without a hint gives
    // 40.3 + 28 = 68.3, so 69 px.
    return {int(std::ceil(width + 2 * kPillPadding)), int(kHeight)};
}

void PillButton::paintContent(QPainter& p, double hover) {
    // Set before anything is drawn, so the fill, border and title all fade.
    if (!isEnabled()) p.setOpacity(Palette::disabledOpacity);
    const QRectF box(0, 0, width(), height());
    const double radius = box.height() / 2;
    QColor fill;
    switch (kind_.look) {
    case Kind::Look::primary:
        fill = withAlpha(Palette::cream(), hover > 0 ? 1 : 0.94);
        break;
    case Kind::Look::secondary:
        fill = QColor(255, 255, 255, hover > 0 ? 28 : 18);
        break;
    case Kind::Look::tinted:
        // Scales the tint's own alpha: a tint at 0.5 rests at 0.46 and reaches 0.5 under the
        // pointer.
        fill = withAlpha(kind_.tint, kind_.tint.alphaF() * (hover > 0 ? 1 : 0.92));
        break;
    }
    const bool secondary = kind_.look == Kind::Look::secondary;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(continuousRoundedRect(box, radius));
    if (secondary) {
        p.setPen(QPen(QColor(255, 255, 255, 20), 1));
        p.setBrush(Qt::NoBrush);
        // A 1 px pen straddles its path, so the half-pixel inset keeps the whole border inside the
        // box.
        const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawPath(continuousCapsule(inner));
    }

    // The row of title and hint, centred as a whole (the pill may be laid out wider).
    const QFont font = titleFont();
    const double titleWidth = QFontMetricsF(font).horizontalAdvance(text());
    const QSizeF hintSize = hint_ ? KeyHint::sizeFor(*hint_) : QSizeF();
    const double rowWidth = titleWidth + (hint_ ? kHintGap + hintSize.width() : 0);
    // In a 100 px pill a 60 px row starts at 20. A pill narrower than its row gives a negative
    // start, and the row overflows equally on both sides.
    double x = (box.width() - rowWidth) / 2;
    p.setFont(font);
    p.setPen(secondary ? Palette::text() : QColor(Qt::black));
    // The extra pixel is slack for fractional text widths; with left alignment it does not move
    // the title.
    p.drawText(QRectF(x, 0, titleWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
    if (hint_) {
        x += titleWidth + kHintGap;
        KeyHint::paint(p, QRectF(QPointF(x, (box.height() - hintSize.height()) / 2), hintSize), *hint_, secondary);
    }
}

}  // namespace quillaro::app
