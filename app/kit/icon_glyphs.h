// How each symbol of the icon set is drawn: on a 24-unit grid (centre at
// (12, 12), y down), with strokes of one width chosen by the weight.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <functional>
#include <initializer_list>
#include <map>

namespace quillaro::app {

class GlyphPen {
public:
    explicit GlyphPen(double width) : width_(width) {}

    double width() const { return width_; }

    // Round-capped, round-joined strokes.
    void stroke(const QPainterPath& path, double widthFactor = 1);
    void line(QPointF a, QPointF b) { polyline({a, b}); }
    void polyline(std::initializer_list<QPointF> points, bool closed = false);
    void circle(QPointF centre, double radius);
    // The outline of a closed shape: a stroke along its edge.
    void outline(const QPainterPath& shape) { stroke(shape); }

    void fill(const QPainterPath& shape);
    void disc(QPointF centre, double radius);
    // A dot as wide as a stroke, a little bolder.
    void dot(QPointF centre) { disc(centre, width_ * 0.75); }

    // Removes an area from what is drawn so far.
    void cut(const QPainterPath& area);
    // What `draw` would draw, scaled by `scale` about `centre`, at this pen's width.
    QPainterPath drawn(QPointF centre, double scale, const std::function<void(GlyphPen&)>& draw) const;
    // Draws `draw` scaled by `scale` about `centre`.
    void inset(QPointF centre, double scale, const std::function<void(GlyphPen&)>& draw);

    QPainterPath result() const { return path_; }

private:
    void add(const QPainterPath& area);

    double width_;
    QTransform transform_;
    QPainterPath path_;
};

using GlyphDrawing = std::function<void(GlyphPen&)>;

// Every symbol by name.
const std::map<QString, GlyphDrawing>& glyphDrawings();

}  // namespace quillaro::app
