#include "app/panel/home_shadow.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/look/alpha_blur.h"

namespace quillaro::app {

namespace HomeShadow {

namespace {

struct Key {
    QSizeF size;
    qreal radius, blur, ratio;
    QRgb color;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.size.width(), key.size.height(), key.radius, key.blur, key.ratio, key.color);
}

size_t blurCount = 0;

}  // namespace

void paint(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur, QPointF offset) {
    if (color.alpha() == 0 || rect.isEmpty()) return;
    static QHash<Key, ShadowPieces> cache;
    // The scale the painter really draws at (a widget rendered into a sharper
    // image reports its screen's ratio), in half steps so that a shape
    // growing in does not blur a new shadow every frame.
    const qreal ratio = std::max<qreal>(1, std::ceil(painter.deviceTransform().m11() * 2) / 2);
    QColor opaque = color;
    opaque.setAlpha(255);
    const Key key{rect.size(), radius, blur, ratio, opaque.rgba()};
    auto found = cache.find(key);
    if (found == cache.end()) {
        if (cache.size() > 64) cache.clear();
        found = cache.insert(key, boxShadowPieces(rect.size(), radius, opaque, blur, ratio));
        ++blurCount;
    }
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * color.alphaF());
    paintShadowPieces(painter, rect.translated(offset), *found);
    painter.setOpacity(opacity);
}

void paintBetween(QPainter& painter, const QRectF& rect, qreal radius, const Look& from, const Look& to, qreal t) {
    t = std::clamp<qreal>(t, 0, 1);
    const qreal opacity = painter.opacity();
    if (t < 1) {
        painter.setOpacity(opacity * (1 - t));
        paint(painter, rect, radius, from.color, from.blur, from.offset);
    }
    if (t > 0) {
        painter.setOpacity(opacity * t);
        paint(painter, rect, radius, to.color, to.blur, to.offset);
    }
    painter.setOpacity(opacity);
}

size_t blurred() { return blurCount; }

}  // namespace HomeShadow

}  // namespace quillaro::app
