/*
 * Hands its painting to a function the owner sets, passing the hover amount through.
 */
#include "app/popup/popup_button.h"

namespace quillaro::app {

PopupButton::PopupButton(double pressScale, double hoverFade, QWidget* parent, const quillaro::Clock* clock)
    : PressableButton(pressScale, hoverFade, parent, clock) {
    setCursor(Qt::PointingHandCursor);
}

void PopupButton::setPaint(Paint paint) {
    paint_ = std::move(paint);
    update();
}

void PopupButton::paintContent(QPainter& painter, double hover) {
    // Until setPaint supplies a function, this draws nothing.
    if (paint_) paint_(painter, QRectF(rect()), hover);
}

}  // namespace quillaro::app
