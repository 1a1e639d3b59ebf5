/*
 * Draws a short key name on a rounded plate, as a widget or directly with a caller's painter. The
 * widget's size hint and its painting measure the text through the same static function, so the
 * plate fits the room asked for. A separate helper rewrites key labels.
 */
#include "app/kit/key_hint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kHintPadding = 4;
constexpr double kMinimum = 16;

QFont hintFont() { return uiFont(9.5, QFont::Medium); }

}  // namespace

KeyHint::KeyHint(const QString& text, bool onDark, QWidget* parent) : QWidget(parent), text_(text), onDark_(onDark) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyHint::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The fixed size policy holds the widget to sizeHint(), so new text needs a new layout as well
    // as a repaint.
    updateGeometry();
    update();
}

QSizeF KeyHint::sizeFor(const QString& text) {
    const QFontMetricsF metrics(hintFont());
    // Text 5 wide gives 5 + 8 = 13, raised to 16; text 20 wide gives 28.
    return {std::max(kMinimum, metrics.horizontalAdvance(text) + 2 * kHintPadding), std::max(kMinimum, metrics.height())};
}

QSize KeyHint::sizeHint() const {
    const QSizeF size = sizeFor(text_);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void KeyHint::paint(QPainter& painter, const QRectF& box, const QString& text, bool onDark) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(onDark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 20));
    painter.drawPath(continuousRoundedRect(box, 4));
    painter.setFont(hintFont());
    painter.setPen(onDark ? Palette::muted() : QColor(0, 0, 0, 140));
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void KeyHint::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSizeF size = sizeFor(text_);
    // sizeHint() rounds up, so the widget can be a fraction larger than the plate, which is
    // centred in it.
    paint(p, QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), text_, onDark_);
}

QString inAppKeyHint(const QString& hint) {
    // replace() changes its string in place, hence the copy.
    QString desktop = hint;
    return desktop.replace(QChar(0x2318), QStringLiteral("Ctrl+"));
}

}  // namespace quillaro::app
