#include "app/look/pool_picture.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include "app/look/draw_in_bands.h"
#include "app/look/picture.h"

namespace quillaro::app {

void drawOnPool(const std::function<void()>& draw) {
    QSemaphore drawn;
    QThreadPool::globalInstance()->start([&] {
        draw();
        drawn.release();
    });
    drawn.acquire();
}

void PoolPicture::paint(QPainter& painter, QSizeF size, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = pictureRatio(painter);
    QImage& picture = pictures_.at(ratio);
    // Made and cleared on the pool's thread, where the fill is not split either.
    if (picture.size() != (size * ratio).toSize()) picture = QImage();
    drawOnPool([&] {
        if (picture.isNull()) picture = clearPicture(size, ratio);
        else picture.fill(Qt::transparent);
        QPainter scene(&picture);
        draw(scene);
    });
    drawInBands(painter, QRectF(QPointF(), size), picture);
}

}  // namespace quillaro::app
