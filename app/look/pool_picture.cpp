#include "app/look/pool_picture.h"

#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>

#include "app/look/draw_in_bands.h"
#include "app/look/picture.h"

namespace quillaro::app {

QImage& PoolPicture::pictureFor(QSizeF size, qreal ratio) {
    const QSize pixels = (size * ratio).toSize();
    auto kept = std::find_if(pictures_.begin(), pictures_.end(),
                             [ratio](const QImage& picture) { return picture.devicePixelRatio() == ratio; });
    QImage picture;
    if (kept != pictures_.end()) {
        picture = std::move(*kept);
        pictures_.erase(kept);
    }
    // Made and cleared on the pool's thread, where the fill is not split either.
    if (picture.size() != pixels) picture = QImage();
    pictures_.push_front(std::move(picture));
    if (pictures_.size() > kRatiosKept) pictures_.pop_back();
    return pictures_.front();
}

void PoolPicture::paint(QPainter& painter, QSizeF size, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = pictureRatio(painter);
    QImage& picture = pictureFor(size, ratio);
    QSemaphore drawn;
    QThreadPool::globalInstance()->start([&] {
        if (picture.isNull()) picture = clearPicture(size, ratio);
        else picture.fill(Qt::transparent);
        QPainter scene(&picture);
        draw(scene);
        scene.end();
        drawn.release();
    });
    drawn.acquire();
    drawInBands(painter, QRectF(QPointF(), size), picture);
}

}  // namespace quillaro::app
