/*
 * Runs scene drawing on a pool thread while the caller waits, and keeps the resulting picture for
 * the next frame. Each frame first clears what the last one painted, then draws, records the new
 * painted part and copies just that part.
 */
#include "app/look/pool_picture.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <cstring>

#include "app/look/draw_in_bands.h"
#include "app/look/picture.h"

namespace quillaro::app {

void drawOnPool(const std::function<void()>& draw) {
    // Starts at zero, so acquire blocks until the release; that wait also keeps the locals
    // captured by reference alive.
    QSemaphore drawn;
    QThreadPool::globalInstance()->start([&] {
        draw();
        drawn.release();
    });
    drawn.acquire();
}

void PoolPicture::paint(QPainter& painter, QSizeF size, const std::function<void(QPainter&)>& draw) {
    paintPart(painter, size, [&](QPainter& scene) {
        draw(scene);
        return QRectF(QPointF(), size);
    });
}

void PoolPicture::paintPart(QPainter& painter, QSizeF size, const std::function<QRectF(QPainter&)>& draw) {
    const qreal ratio = pictureRatio(painter);
    Kept& kept = pictures_.at(ratio);
    // Made and cleared on the pool's thread, where the fill is not split either.
    if (kept.picture.size() != (size * ratio).toSize()) kept = {};
    QRect painted;
    drawOnPool([&] {
        if (kept.picture.isNull()) kept.picture = clearPicture(size, ratio);
        // An empty rectangle has its bottom above its top, so nothing is cleared.
        for (int y = kept.painted.top(); y <= kept.painted.bottom(); ++y)
            std::memset(kept.picture.scanLine(y) + 4 * kept.painted.left(), 0, 4 * size_t(kept.painted.width()));
        QPainter scene(&kept.picture);
        const QRectF part = draw(scene);
        // Clipped to the picture, so the next clearing stays within its rows.
        painted = QRectF(part.topLeft() * ratio, part.size() * ratio).toAlignedRect() & kept.picture.rect();
    });
    kept.painted = painted;
    if (painted.isEmpty()) return;
    drawInBands(painter, QRectF(QPointF(painted.topLeft()) / ratio, QSizeF(painted.size()) / ratio), kept.picture,
                QRectF(painted));
}

}  // namespace quillaro::app
