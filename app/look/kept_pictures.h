// KeptPictures: pictures drawn once per key and kept, for resting surfaces
// whose rounded borders cost more to stroke on every frame than all the rest
// of a frame. A handful of keys at most; the whole set is dropped when it
// grows past that, since sizes change only when a window does.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <map>

#include "app/look/picture.h"

namespace quillaro::app {

template <class Key>
class KeptPictures {
public:
    static constexpr size_t kMost = 16;

    // The picture for `key`, of `size` logical pixels at `ratio`, drawn by
    // `draw` the first time and kept after.
    template <class Draw>
    const QImage& get(const Key& key, QSizeF size, qreal ratio, Draw&& draw) {
        if (!pictures_.count(key) && pictures_.size() >= kMost) pictures_.clear();
        QImage& image = pictures_[key];
        if (!image.isNull()) return image;
        image = clearPicture(size, ratio);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        return image;
    }

private:
    std::map<Key, QImage> pictures_;
};

}  // namespace quillaro::app
