/*
 * Keeps its own layout and frame and paints them at the widget's current size on each paint event,
 * with no clock or timer.
 */
#include "app/mascot/still_mascot.h"

#include <QPainter>

#include "app/mascot/mascot_drawing.h"

namespace quillaro::app {

StillMascot::StillMascot(MascotArt::Layout layout, MascotFrame frame, QWidget* parent)
    : QWidget(parent), layout_(std::move(layout)), frame_(std::move(frame)) {
    setAccessibleName(QStringLiteral("Quillaro mascot"));
}

void StillMascot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMascot(painter, size(), layout_, frame_);
}

}  // namespace quillaro::app
