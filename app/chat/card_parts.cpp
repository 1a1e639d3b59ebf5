/*
 * Supplies small pieces for chat cards: a plain-text label, an icon that can turn, a capsule
 * background and a capsule button with icon and title. Apart from the label they paint themselves,
 * with icons from IconSet and outlines from continuousCapsule(). The button's size hint and its
 * painting use the same icon size, gap and title font, so these must change together.
 */
#include "app/chat/card_parts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "app/kit/icon_set.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace ChatCards {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    // Markup in the string is shown as typed, not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wrap);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setForegroundRole(QPalette::WindowText);  // also inside a button, whose role is ButtonText
    return label;
}

Symbol::Symbol(QString name, double size, QColor color, QWidget* parent, QFont::Weight weight)
    : QWidget(parent), name_(std::move(name)), size_(size), color_(color), weight_(weight) {
    // Rounded up, so that a fractional icon side still fits in the widget.
    const int side = int(std::ceil(IconSet::side(size)));
    setFixedSize(side, side);
}

void Symbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    // Asked at each paint for an angle in degrees; the translations before and after make the icon
    // turn about the widget's centre.
    if (rotation_) p.rotate(rotation_());
    p.translate(-width() / 2.0, -height() / 2.0);
    IconSet::paint(p, name_, rect(), size_, color_, weight_);
}

void Capsule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawPath(continuousCapsule(QRectF(rect())));
}

namespace {
constexpr double kSymbolSize = 10.5;
QFont titleFont() { return uiFont(11.5, QFont::DemiBold); }
}  // namespace

CapsuleButton::CapsuleButton(QString symbol, const QString& title, bool prominent, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), prominent_(prominent) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleButton::sizeHint() const {
    const double width = IconSet::side(kSymbolSize) + 6 + QFontMetricsF(titleFont()).horizontalAdvance(text());
    // The 24 leaves 12 on each side of the content: a width of 80.3 gives 104.3, rounded up to
    // 105.
    return {int(std::ceil(width + 24)), 28};
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {  // pressed: 0.96 about the centre
        // Scaling works from the origin, so the centre is moved there and back: a button 100 wide
        // is drawn from 2 to 98.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(0.96, 0.96);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(prominent_ ? Palette::cream() : QColor(255, 255, 255, 26));
    p.drawPath(continuousCapsule(box));
    const QColor ink = prominent_ ? QColor(Qt::black) : Palette::text();
    const double side = IconSet::side(kSymbolSize);
    const double textWidth = QFontMetricsF(titleFont()).horizontalAdvance(text());
    // Centres icon, gap and title as one group: in a box 105 wide, content of 80.3 starts at
    // 12.35.
    double x = (box.width() - side - 6 - textWidth) / 2;
    IconSet::paint(p, symbol_, QRectF(x, (box.height() - side) / 2, side, side), kSymbolSize, ink, QFont::DemiBold);
    x += side + 6;
    p.setFont(titleFont());
    p.setPen(ink);
    p.drawText(QRectF(x, 0, textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace ChatCards

}  // namespace quillaro::app
