/*
 * Sizes and paints a capsule with a title and an optional key badge. A change of the title or the
 * badge fixes the size again from sizeHint, while a change of style or scheme only repaints.
 * paintContent places the parts with the same widths sizeHint adds up, so the two must change
 * together. PressableButton calls it with the hover amount, from which the fill is brightened.
 */
#include "app/popup/request_button.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/popup_card_look.h"

namespace quillaro::app {

namespace {

constexpr double buttonPadding = 11.7;
constexpr double spacing = 5.4;
constexpr double keyPadding = 4.5;
constexpr double keySide = 15.3;
constexpr double hoverBrightness = 0.06;

QFont titleFont() { return uiFont(11.7, QFont::DemiBold); }
QFont keyFont() { return uiFont(9, QFont::DemiBold); }

// Adds the same amount to each channel, capped at 1, and keeps the alpha: with 0.06, a channel of
// 0.5 becomes 0.56 and one of 0.98 becomes 1.
QColor brighter(const QColor& color, double amount) {
    return QColor::fromRgbF(std::min<float>(1, color.redF() + float(amount)),
                            std::min<float>(1, color.greenF() + float(amount)),
                            std::min<float>(1, color.blueF() + float(amount)), color.alphaF());
}

}  // namespace

RequestButton::RequestButton(const QString& title, const QString& key, Style style, QWidget* parent,
                             const quillaro::Clock* clock)
    : PressableButton(0.94, 0.12, parent, clock), key_(key), style_(style) {
    setTitle(title);
    setCursor(Qt::PointingHandCursor);
}

void RequestButton::setTitle(const QString& title) {
    // The same text is not enough to return: a new button given an empty title already has that
    // text but not yet its size.
    if (title == text() && size() == sizeHint()) return;
    setText(title);
    setAccessibleName(title);
    setFixedSize(sizeHint());
    update();
}

void RequestButton::setKeyShown(bool shown) {
    if (shown == keyShown_) return;
    keyShown_ = shown;
    setFixedSize(sizeHint());
    update();
}

void RequestButton::setStyle(Style style) {
    style_ = style;
    update();
}

void RequestButton::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    update();
}

QColor RequestButton::fill() const {
    switch (style_) {
        case Style::quiet: return theme_.controlFill();
        case Style::allow: return Palette::amber();
        case Style::danger: return Palette::red();
    }
    // Reached only by a value outside the enum; the colour is then invalid.
    return {};
}

QColor RequestButton::foreground() const {
    switch (style_) {
        // Only the quiet style follows the scheme here; the inks of the two filled styles are the
        // same in light and dark.
        case Style::quiet: return theme_.scheme == ColorScheme::dark ? whiteAt(1) : grey(0.1);
        case Style::allow: return grey(0.1);
        case Style::danger: return whiteAt(1);
    }
    return {};
}

QColor RequestButton::keyFill() const {
    switch (style_) {
        case Style::quiet: return theme_.controlFill();
        case Style::allow: return blackAt(0.12);
        case Style::danger: return whiteAt(0.25);
    }
    return {};
}

// The badge is a square of 15.3 until its text needs more: a text 5 wide would need 14 and gets
// 15.3, one 10 wide gets 19. Hidden, it takes no width.
double RequestButton::keyWidth() const {
    return keyShown_ ? std::max(keySide, QFontMetricsF(keyFont()).horizontalAdvance(key_) + 2 * keyPadding) : 0;
}

QSize RequestButton::sizeHint() const {
    // A title 40 wide with the smallest badge gives 23.4 + 40 + 5.4 + 15.3 = 84.1, rounded up to
    // 85.
    const double width = 2 * buttonPadding + QFontMetricsF(titleFont()).horizontalAdvance(text()) +
                         (keyShown_ ? spacing + keyWidth() : 0);
    return {int(std::ceil(width)), int(std::ceil(kHeight))};
}

void RequestButton::paintContent(QPainter& painter, double hover) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(0, 0, width(), kHeight);
    const QColor base = fill();
    PopupCard::paintCapsule(painter, capsule, hover > 0 ? brighter(base, hoverBrightness * hover) : base);

    const QColor ink = foreground();
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(text());
    painter.setFont(titleFont());
    painter.setPen(ink);
    painter.drawText(QRectF(buttonPadding, 0, titleWidth + 1, kHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!keyShown_) return;

    // Centred in the capsule's height: (30.6 - 15.3) / 2 leaves 7.65 above and below.
    const QRectF badge(buttonPadding + titleWidth + spacing, (kHeight - keySide) / 2, keyWidth(), keySide);
    const QPainterPath plate = continuousRoundedRect(badge, 4.5);
    painter.fillPath(plate, keyFill());
    painter.setFont(keyFont());
    // The pen is still the title's, so the key is written in the same ink.
    painter.drawText(badge, Qt::AlignCenter, key_);
}

}  // namespace quillaro::app
