#include "app/popup/small_chip.h"

#include <QPainter>

#include <cmath>

#include "app/kit/fonts.h"
#include "app/kit/icon_set.h"
#include "app/popup/popup_card_look.h"

using namespace quillaro::app;

namespace {

constexpr double padding = 8.1;
constexpr double spacing = 4.5;
constexpr double symbolSize = 9;

QFont titleFont() { return uiFont(9.9, QFont::Medium); }
QFont keyFont() { return uiFont(8.1, QFont::DemiBold); }

}  // namespace

SmallChip::SmallChip(std::optional<QString> symbol, const QString& title, const QString& key, QWidget* parent,
                     const quillaro::Clock* clock)
    : PressableButton(0.95, 0.12, parent, clock), symbol_(std::move(symbol)), key_(key) {
    setCursor(Qt::PointingHandCursor);
    setTitle(title);
}

void SmallChip::setTitle(const QString& title) {
    setText(title);
    setAccessibleName(title);
    setFixedSize(sizeHint());
    update();
}

void SmallChip::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    update();
}

QSize SmallChip::sizeHint() const {
    double width = 2 * padding + QFontMetricsF(titleFont()).horizontalAdvance(text());
    if (symbol_) width += IconSet::side(symbolSize) + spacing;
    if (!key_.isEmpty()) width += spacing + QFontMetricsF(keyFont()).horizontalAdvance(key_);
    return {int(std::ceil(width)), int(std::ceil(kHeight))};
}

void SmallChip::paintContent(QPainter& painter, double hover) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(0, 0, width(), kHeight);
    PopupCard::paintCapsule(painter, capsule, fadedBy(theme_.controlFill(), 1 + 0.7 * hover));
    const QColor ink = fadedBy(theme_.primaryText(), 0.85);
    double x = padding;
    if (symbol_) {
        const double side = IconSet::side(symbolSize);
        IconSet::paint(painter, *symbol_, QRectF(x, (kHeight - side) / 2, side, side), symbolSize, ink, QFont::Medium);
        x += side + spacing;
    }
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(text());
    painter.setFont(titleFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, titleWidth + 1, kHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!key_.isEmpty()) {
        painter.setFont(keyFont());
        painter.setPen(theme_.secondaryText());
        painter.drawText(QRectF(x + titleWidth + spacing, 0, width() - x - titleWidth - spacing, kHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, key_);
    }
}
