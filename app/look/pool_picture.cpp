#include "app/look/pool_picture.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>

#include "app/look/picture.h"

namespace {

// Device rows the raster engine fills at once, without splitting them.
constexpr int kBandRows = 90;

}  // namespace

void PoolPicture::paint(QPainter& painter, QSizeF size, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    const QSize pixels = (size * ratio).toSize();
    if (picture_.size() != pixels || picture_.devicePixelRatio() != ratio) picture_ = clearPicture(size, ratio);
    else picture_.fill(Qt::transparent);
    QSemaphore drawn;
    QThreadPool::globalInstance()->start([&] {
        QPainter scene(&picture_);
        draw(scene);
        scene.end();
        drawn.release();
    });
    drawn.acquire();
    for (int top = 0; top < pixels.height(); top += kBandRows) {
        const int rows = std::min(kBandRows, pixels.height() - top);
        painter.drawImage(QRectF(0, top / ratio, size.width(), rows / ratio), picture_,
                          QRectF(0, top, pixels.width(), rows));
    }
}
