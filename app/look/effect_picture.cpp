#include "app/look/effect_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <future>
#include <vector>

namespace quillaro::app {

namespace {

QSize devicePixels(const QWidget& widget, qreal ratio) { return widget.size() * ratio; }

QImage clearImage(QSize size, qreal ratio) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Pictures being made, or made, on threads of their own (GUI thread only).
struct Ready {
    QSize size;
    qreal ratio = 1;
    std::future<QImage> image;
};
std::vector<Ready>& ready() {
    static std::vector<Ready> pictures;
    return pictures;
}
int readyRound = 0;

QImage takeReady(QSize size, qreal ratio) {
    auto& pictures = ready();
    for (auto picture = pictures.begin(); picture != pictures.end(); ++picture)
        if (picture->size == size && picture->ratio == ratio) {
            QImage image = picture->image.get();
            pictures.erase(picture);
            return image;
        }
    return {};
}

}  // namespace

const QImage& EffectPicture::paint(QWidget& widget, const QPainter& painter) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    const QSize size = devicePixels(widget, ratio);
    if (image_.size() != size || image_.devicePixelRatio() != ratio) {
        image_ = takeReady(size, ratio);
        if (image_.isNull()) image_ = clearImage(size, ratio);
    } else {
        image_.fill(Qt::transparent);
    }
    // render() puts the corner of what it paints at the offset given: for a
    // masked widget that is its mask's corner, which stays where it is in
    // the widget only when given as the offset.
    QRegion region(widget.rect());
    if (!widget.mask().isEmpty()) region &= widget.mask();
    widget.render(&image_, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
    return image_;
}

void EffectPicture::makeReady(const QWidget& widget, double ratio, int count) {
    // Those of an earlier round that no effect took go (waiting for their
    // threads, long done by then).
    auto& pictures = ready();
    pictures.clear();
    const QSize size = devicePixels(widget, ratio);
    for (int i = 0; i < count; ++i)
        pictures.push_back({size, ratio, std::async(std::launch::async, clearImage, size, ratio)});
    const int round = ++readyRound;
    QTimer::singleShot(kReadyForMs, QCoreApplication::instance(), [round] {
        if (round == readyRound) ready().clear();
    });
}

size_t EffectPicture::readyCount() { return ready().size(); }

}  // namespace quillaro::app
