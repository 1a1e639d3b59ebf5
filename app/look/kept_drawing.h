// KeptDrawing: a drawing that stays the same from frame to frame (a card at
// rest beside a face that moves) is drawn once into a picture on the
// device's own pixels, and from then on copied pixel for pixel for as long
// as what it was drawn for, and where, stays the same. Its texts are not
// laid out, nor its outlines stroked, again on every frame; and a copy
// lands as the drawing would, whatever part of the frame is painted again.
#pragma once

#include <QImage>
#include <QRect>
#include <QTransform>

#include <functional>
#include <optional>
#include <utility>

class QPainter;

namespace quillaro::app {

namespace kept_drawing {
// Whether a drawing through `painter` can be kept: laid over what is there
// (turned or not: the picture is drawn turned, as the device shows it).
bool keepable(const QPainter& painter);
// What `draw` draws through `painter`, within `bounds` (the painter's
// coordinates), on a picture of the device pixels `area` covers: the
// painter's own transform, ratio, opacity and hints moved to its corner.
QImage drawn(const QPainter& painter, const QRect& area, const std::function<void(QPainter&)>& draw);
// The device pixels a drawing within `bounds` covers.
QRect deviceArea(const QPainter& painter, const QRectF& bounds);
// Copies `picture` onto the device's pixels of `area`, through the painter's clip.
void copy(QPainter& painter, const QRect& area, const QImage& picture);
}  // namespace kept_drawing

template <class Key>
class KeptDrawing {
public:
    // Paints what `draw` draws through `painter` within `bounds` (the
    // painter's coordinates) for `key`: from the picture kept for that key
    // and that place on the device, drawn first when either changed. Drawn
    // straight where a picture cannot be kept.
    void paint(QPainter& painter, const Key& key, const QRectF& bounds, const std::function<void(QPainter&)>& draw) {
        if (!kept_drawing::keepable(painter)) {
            draw(painter);
            return;
        }
        const QRect area = kept_drawing::deviceArea(painter, bounds);
        const Place place{painter.deviceTransform(), painter.opacity(), area};
        if (!key_ || !(*key_ == key) || !(place_ == place)) {
            picture_ = kept_drawing::drawn(painter, area, draw);
            key_ = key;
            place_ = place;
        }
        kept_drawing::copy(painter, area, picture_);
    }
    void drop() {
        key_.reset();
        picture_ = QImage();
    }

private:
    struct Place {
        QTransform toDevice;
        qreal opacity = 1;
        QRect area;
        bool operator==(const Place&) const = default;
    };
    std::optional<Key> key_;
    Place place_;
    QImage picture_;
};

}  // namespace quillaro::app
