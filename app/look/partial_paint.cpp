#include "app/look/partial_paint.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

namespace quillaro::app {

bool paintsAll(const QPainter& painter, const QRectF& area) {
    const QPaintEngine* engine = painter.paintEngine();
    // Qt names the repainted part to the engine; without one, all is painted.
    const QRegion repainted = engine ? engine->systemClip() : QRegion();
    if (repainted.isEmpty()) return true;
    QRect wanted = painter.deviceTransform().mapRect(area).toAlignedRect().adjusted(1, 1, -1, -1);
    if (const QPaintDevice* device = painter.device()) wanted &= QRect(0, 0, device->width(), device->height());
    return (QRegion(wanted) - repainted).isEmpty();
}

}  // namespace quillaro::app
