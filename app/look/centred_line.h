// CentredLine: one line of text laid out once and drawn centred in a box as
// QPainter::drawText(box, Qt::AlignCenter, text) draws it, pixel for pixel.
// A text drawn on every frame of a moving view (the count on a swaying
// face) is shaped once, not on each frame.
#pragma once

#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class QRectF;

namespace quillaro::app {

class CentredLine {
public:
    // Laid out as `painter` would lay it out now: in its font, for its
    // device and in its direction.
    CentredLine(const QString& text, const QPainter& painter);

    // Whether it is laid out as `painter` would lay out `text` now.
    bool drawsAs(const QString& text, const QPainter& painter) const;
    // In the painter's pen, about the middle of `box`, cut to the box where it passes it.
    void draw(QPainter& painter, const QRectF& box) const;

private:
    std::unique_ptr<QTextLayout> layout_;  // kept by pointer: a layout neither copies nor moves
    int dpi_;
};

}  // namespace quillaro::app
