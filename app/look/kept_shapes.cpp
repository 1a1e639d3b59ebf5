#include "app/look/kept_shapes.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <vector>

#include "app/look/draw_in_bands.h"

namespace quillaro::app {

namespace {

// Fewer device rows than this never make enough spans to be split. A shape
// that changes on every frame (a disc squeezed, an edge taking a new accent)
// is drawn as it is: drawn again in bands of a few rows it cost more than
// the hand-over it saved.
constexpr int kFewestRows = 16;
constexpr qsizetype kKeptBytes = 2 << 20;
constexpr qsizetype kLargestKept = kKeptBytes / 2;
constexpr size_t kKept = 64;

std::atomic<int> drawn = 0;

struct Kept {
    QPainterPath shape;  // in device pixels, relative to the picture
    QSize size;
    qreal scale = 1;
    QRgb fill = 0;
    QPen pen;
    bool antialiased = false;
    QImage picture;  // none until the shape is seen again

    bool sameLook(const Kept& other) const {
        return size == other.size && scale == other.scale && fill == other.fill &&
               antialiased == other.antialiased && pen == other.pen && shape == other.shape;
    }
};

// The most recently used first, within a count and a byte budget.
class KeptShapes {
public:
    // The entry for `look`, now the first; a new one (without a picture)
    // when none was, and `seenBefore` tells which.
    Kept& find(Kept look, bool& seenBefore) {
        const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.sameLook(look); });
        seenBefore = found != kept_.end();
        if (seenBefore) {
            std::rotate(kept_.begin(), found, found + 1);
            return kept_.front();
        }
        kept_.insert(kept_.begin(), std::move(look));
        trim();
        return kept_.front();
    }
    // Drops the least recently used past the budget.
    void trim() {
        qsizetype bytes = 0;
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            bytes += it->picture.sizeInBytes();
            if (bytes > kKeptBytes || size_t(it - kept_.begin()) >= kKept) {
                kept_.erase(it, kept_.end());
                return;
            }
        }
    }

private:
    std::vector<Kept> kept_;
};

void drawShape(QPainter& painter, const QPainterPath& shape, const QColor& fill, const QPen& pen) {
    painter.setPen(pen);
    painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawPath(shape);
}

// How far past the shape its outline reaches, in device pixels.
qreal outlineReach(const QPen& pen, qreal scale) {
    if (pen.style() == Qt::NoPen) return 1;
    const qreal width = pen.isCosmetic() ? std::max<qreal>(1, pen.widthF()) : pen.widthF() * scale;
    const bool mitred = pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    return width / 2 * (mitred ? std::max<qreal>(1, pen.miterLimit()) : 1) + 2;
}

}  // namespace

int keptShapesDrawn() { return drawn; }

void paintKeptShape(QPainter& painter, const QPainterPath& shape, const QColor& fill, const QPen& pen) {
    painter.save();
    const QTransform toDevice = painter.deviceTransform();
    // Upright at one scale, laid over what is there: otherwise, as it is.
    const bool plain = toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22() &&
                       toDevice.m11() > 0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    const qreal scale = toDevice.m11();
    const QPainterPath onDevice = plain ? toDevice.map(shape) : QPainterPath();
    const qreal reach = outlineReach(pen, scale);
    const QRect area = onDevice.boundingRect().adjusted(-reach, -reach, reach, reach).toAlignedRect();
    const qsizetype bytes = qsizetype(area.width()) * area.height() * 4;
    if (!plain || area.height() < kFewestRows || bytes > kLargestKept) {
        drawShape(painter, shape, fill, pen);
        painter.restore();
        return;
    }

    thread_local KeptShapes keptShapes;
    bool seenBefore = true;
    Kept& kept = keptShapes.find({onDevice.translated(-QPointF(area.topLeft())), area.size(), scale, fill.rgba(), pen,
                                  painter.testRenderHint(QPainter::Antialiasing), QImage()},
                                 seenBefore);
    if (!seenBefore) {
        // Drawn as it is the first time: a shape that moves or fades is never seen again.
        drawShape(painter, shape, fill, pen);
        painter.restore();
        return;
    }
    if (kept.picture.isNull()) {
        kept.picture = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        kept.picture.fill(Qt::transparent);
        QPainter picture(&kept.picture);
        picture.setRenderHint(QPainter::Antialiasing, kept.antialiased);
        // The painter's own transform moved to the picture's corner, so the
        // picture holds the very pixels the painter would draw.
        picture.setTransform(toDevice * QTransform::fromTranslate(-area.left(), -area.top()));
        drawShape(picture, shape, fill, pen);
        picture.end();
        ++drawn;
        keptShapes.trim();
    }
    // From here on in the device's pixels.
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    drawInBands(painter, QRectF(area), kept.picture);
    painter.restore();
}

}  // namespace quillaro::app
