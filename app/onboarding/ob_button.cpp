#include "app/onboarding/ob_button.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cmath>

#include "app/kit/fonts.h"
#include "app/mascot/palette.h"

using quillaro::app::onboarding::ButtonStyle;

namespace {

QColor alpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

double sidePadding(ButtonStyle style) { return style == ButtonStyle::quiet ? 8 : 22; }

}  // namespace

ObButton::ObButton(const QString& title, ButtonStyle style, QWidget* parent)
    : PressableButton(0.95, 0.15, parent), style_(style) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
    setGlow(0);
}

void ObButton::setStyle(ButtonStyle style) {
    style_ = style;
    setGlow(hovering() ? 1 : 0);
    update();
}

void ObButton::setGlow(double hover) {
    if (style_ != ButtonStyle::primary) {
        setGraphicsEffect(nullptr);  // deletes it
        glow_ = nullptr;
        return;
    }
    if (!glow_) {
        glow_ = new QGraphicsDropShadowEffect(this);
        glow_->setBlurRadius(14);
        glow_->setOffset(0, 4);
        setGraphicsEffect(glow_);
    }
    QColor color = Palette::cream();
    // Faded with the rest of the button while disabled.
    color.setAlphaF(float((0.1 + 0.15 * hover) * (isEnabled() ? 1 : 0.4)));
    glow_->setColor(color);
}

double ObButton::glowOpacity() const { return glow_ ? glow_->color().alphaF() : 0; }

QSize ObButton::sizeHint() const {
    auto width = QFontMetricsF(uiFont(14, QFont::DemiBold)).horizontalAdvance(text());
    return {static_cast<int>(std::ceil(width + 2 * sidePadding(style_))), 42};
}

void ObButton::paintContent(QPainter& p, double hover) {
    // The glow follows the hover fade; changed after this frame, not inside it.
    if (glow_) QMetaObject::invokeMethod(this, [this, hover] { setGlow(hover); }, Qt::QueuedConnection);
    if (!isEnabled()) p.setOpacity(0.4);
    const QRectF box(0, 0, width(), height());
    const double r = box.height() / 2;
    QColor textColor = Palette::text();
    p.setPen(Qt::NoPen);
    switch (style_) {
        case ButtonStyle::primary: {
            p.setBrush(alpha(Palette::cream(), 0.94 + 0.06 * hover));
            p.drawRoundedRect(box, r, r);
            textColor = Qt::black;
            break;
        }
        case ButtonStyle::secondary:
            p.setBrush(alpha(Qt::white, 0.09 + 0.06 * hover));
            p.drawRoundedRect(box, r, r);
            p.setPen(QPen(alpha(Qt::white, 0.1), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
            break;
        case ButtonStyle::quiet:
            p.setBrush(alpha(Qt::white, 0.06 * hover));
            p.drawRoundedRect(box, r, r);
            textColor = Palette::muted();
            break;
    }
    p.setPen(textColor);
    p.setFont(uiFont(14, QFont::DemiBold));
    p.drawText(box, Qt::AlignCenter, text());
}
