/*
 * Paints the pill button and keeps the primary style's glow in step with it. The glow is a
 * separate widget, a sibling stacked under the button, so moves, resizes and changes of
 * visibility, style or enabled state must all reach placeGlow(). Hover and setShown() change only
 * its strength, which leaves the blurred image as it is.
 */
#include "app/onboarding/ob_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

using quillaro::app::onboarding::ButtonStyle;

namespace {

QColor alpha(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

double sidePadding(ButtonStyle style) { return style == ButtonStyle::quiet ? 8 : 22; }

constexpr double kGlowRadius = 14;
constexpr QPointF kGlowOffset(0, 4);
// 1.5 × 14 = 21, plus 1, gives 22. placeGlow() grows the button's box by this and ButtonGlow
// insets its shape by it again; both must use the same value.
const double kGlowMargin = std::ceil(1.5 * kGlowRadius) + 1;

}  // namespace

// The primary button's soft cream light, blurred once per size and drawn at
// the strength the button asks for.
class ButtonGlow : public QWidget {
public:
    explicit ButtonGlow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setStrength(double strength) {
        // paintContent() calls this on every paint of the button; without the check each one would
        // schedule a repaint of the glow too.
        if (strength == strength_) return;
        strength_ = strength;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double ratio = devicePixelRatioF();
        const QSize size = (QSizeF(this->size()) * ratio).toSize();
        // Compared in device pixels, so a new screen scale rebuilds the blur as a new size does.
        // The strength is applied later, as opacity, and needs no new blur.
        if (light_.size() != size) {
            light_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
            light_.setDevicePixelRatio(ratio);
            light_.fill(Qt::transparent);
            QPainter light(&light_);
            const QRectF capsule = QRectF(rect()).adjusted(kGlowMargin, kGlowMargin, -kGlowMargin, -kGlowMargin);
            const QPainterPath shape = continuousCapsule(capsule);
            paintBlurredShadow(light, shape, Palette::cream(), kGlowRadius, {});
        }
        QPainter p(this);
        p.setOpacity(strength_);
        p.drawImage(QPointF(), light_);
    }

private:
    double strength_ = 0;
    QImage light_;
};

ObButton::ObButton(const QString& title, ButtonStyle style, QWidget* parent)
    : PressableButton(0.95, 0.15, parent), style_(style) {
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Needs the text and style set first, as sizeHint() measures both.
    resize(sizeHint());
    placeGlow();
}

// The glow belongs to the parent and would outlive the button. If the parent has already deleted
// it, the QPointer is null and this does nothing.
ObButton::~ObButton() { delete glow_.data(); }

void ObButton::setStyle(ButtonStyle style) {
    style_ = style;
    placeGlow();
    update();
}

double ObButton::glowOpacity() const {
    if (style_ != ButtonStyle::primary) return 0;
    // Faded with the rest of the button while disabled or coming in.
    return (0.1 + 0.15 * glowHover_) * (isEnabled() ? 1 : 0.4) * shown_;
}

void ObButton::setShown(double shown, double fromScale) {
    shown = std::clamp(shown, 0.0, 1.0);
    if (shown == shown_ && fromScale == fromScale_) return;
    shown_ = shown;
    fromScale_ = fromScale;
    if (glow_) glow_->setStrength(glowOpacity());
    update();
}

void ObButton::placeGlow() {
    // isVisibleTo() is true for a button that would show with its parent, so the glow can be set
    // up before the parent is on screen.
    const bool wanted = style_ == ButtonStyle::primary && parentWidget() && isVisibleTo(parentWidget());
    if (!wanted) {
        if (glow_) glow_->hide();
        return;
    }
    // Made the first time it is wanted; later it is only hidden and shown again.
    if (!glow_) glow_ = new ButtonGlow(parentWidget());
    const QRectF area = QRectF(geometry()).translated(kGlowOffset).adjusted(-kGlowMargin, -kGlowMargin, kGlowMargin,
                                                                             kGlowMargin);
    glow_->setGeometry(area.toAlignedRect());
    glow_->setStrength(glowOpacity());
    // Both are children of the same parent, so the stacking order alone decides which is drawn on
    // top.
    glow_->stackUnder(this);
    glow_->show();
}

void ObButton::setVisible(bool visible) {
    PressableButton::setVisible(visible);
    placeGlow();
}

void ObButton::moveEvent(QMoveEvent* event) {
    PressableButton::moveEvent(event);
    placeGlow();
}

void ObButton::resizeEvent(QResizeEvent* event) {
    PressableButton::resizeEvent(event);
    placeGlow();
}

void ObButton::showEvent(QShowEvent* event) {
    PressableButton::showEvent(event);
    placeGlow();
}

void ObButton::hideEvent(QHideEvent* event) {
    PressableButton::hideEvent(event);
    placeGlow();
}

void ObButton::changeEvent(QEvent* event) {
    PressableButton::changeEvent(event);
    // Being disabled dims the glow to 0.4, so its strength has to be set anew.
    if (event->type() == QEvent::EnabledChange) placeGlow();
}

int ObButton::widthFor(const QString& title, ButtonStyle style) {
    // Must be the font paintContent() draws with, or the title no longer fits its padding. A title
    // 60.3 wide in the primary style gives 60.3 + 44, rounded up to 105.
    auto width = QFontMetricsF(uiFont(14, QFont::DemiBold)).horizontalAdvance(title);
    return static_cast<int>(std::ceil(width + 2 * sidePadding(style)));
}

QSize ObButton::sizeHint() const { return {widthFor(text(), style_), 42}; }

void ObButton::paintContent(QPainter& p, double hover) {
    // The glow follows the hover fade.
    glowHover_ = hover;
    if (glow_) glow_->setStrength(glowOpacity());
    p.setOpacity((isEnabled() ? 1 : 0.4) * shown_);
    const QRectF box(0, 0, width(), height());
    if (shown_ < 1) {
        // Half in from 0.85 the scale is 0.85 + 0.15 × 0.5 = 0.925. The two translations around it
        // keep the centre fixed.
        const double scale = fromScale_ + (1 - fromScale_) * shown_;
        p.translate(box.center());
        p.scale(scale, scale);
        p.translate(-box.center());
    }
    const double r = box.height() / 2;
    QColor textColor = Palette::text();
    p.setPen(Qt::NoPen);
    switch (style_) {
        case ButtonStyle::primary: {
            p.setBrush(alpha(Palette::cream(), 0.94 + 0.06 * hover));
            p.drawPath(continuousRoundedRect(box, r));
            textColor = Qt::black;
            break;
        }
        case ButtonStyle::secondary:
            p.setBrush(alpha(Qt::white, 0.09 + 0.06 * hover));
            p.drawPath(continuousRoundedRect(box, r));
            p.setPen(QPen(alpha(Qt::white, 0.1), 1));
            p.setBrush(Qt::NoBrush);
            // Inset by half the pen so that the 1-wide outline lies wholly inside the box; the
            // radius shrinks along, from 21 to 20.5 at height 42.
            p.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5));
            break;
        case ButtonStyle::quiet:
            // Fully transparent at rest: this style shows a background only under the pointer.
            p.setBrush(alpha(Qt::white, 0.06 * hover));
            p.drawPath(continuousRoundedRect(box, r));
            textColor = Palette::muted();
            break;
    }
    p.setPen(textColor);
    p.setFont(uiFont(14, QFont::DemiBold));
    p.drawText(box, Qt::AlignCenter, text());
}

}  // namespace quillaro::app
