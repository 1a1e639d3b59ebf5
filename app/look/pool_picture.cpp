#include "app/look/pool_picture.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include "app/look/draw_in_bands.h"
#include "app/look/picture.h"

namespace quillaro::app {

void PoolPicture::paint(QPainter& painter, QSizeF size, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = pictureRatio(painter);
    const QSize pixels = (size * ratio).toSize();
    QSemaphore drawn;
    QThreadPool::globalInstance()->start([&] {
        // Cleared there too, where the fill is not split either.
        if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) picture_ = clearPicture(size, ratio);
        else picture_.fill(Qt::transparent);
        QPainter scene(&picture_);
        draw(scene);
        scene.end();
        drawn.release();
    });
    drawn.acquire();
    drawInBands(painter, QRectF(QPointF(), size), picture_);
}

}  // namespace quillaro::app
