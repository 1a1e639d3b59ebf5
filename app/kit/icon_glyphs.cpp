/*
 * Builds symbols as filled outlines, looked up by name in the table from glyphDrawings. A table
 * entry is a function that draws on a GlyphPen, which maps shapes through its transform and merges
 * them into one path. Strokes become areas too, so cut can take a piece out of whatever was drawn
 * before it. Order therefore matters inside a glyph: what is drawn after a cut may cross the
 * cleared area. Small glyphs inside larger ones are drawn by a second pen with a scaled transform.
 */
#include "app/kit/icon_glyphs.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <cmath>
#include <numbers>

#include "app/look/continuous_corners.h"

namespace quillaro::app {

// Uniting merges overlaps into one area, so crossing strokes neither leave holes nor paint twice.
// The first shape has nothing to unite with and is simplified instead, which removes its own
// self-crossings.
void GlyphPen::add(const QPainterPath& area) {
    path_ = path_.isEmpty() ? area.simplified() : path_.united(area);
}

// The path is mapped before it is stroked, so a scaled transform moves the points but leaves the
// line width alone. A checkmark drawn at half size keeps the line weight of the ring around it.
void GlyphPen::stroke(const QPainterPath& path, double widthFactor) {
    QPainterPathStroker stroker;
    stroker.setWidth(width_ * widthFactor);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    add(stroker.createStroke(transform_.map(path)));
}

void GlyphPen::polyline(std::initializer_list<QPointF> points, bool closed) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Closing gives the last corner a round join like the others, where an open line would end in
    // two caps.
    if (closed) path.closeSubpath();
    stroke(path);
}

void GlyphPen::circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    stroke(path);
}

void GlyphPen::fill(const QPainterPath& shape) {
    QPainterPath mapped = transform_.map(shape);
    // With the winding rule, overlapping parts that run the same way stay filled; the odd-even
    // rule would leave a hole there.
    mapped.setFillRule(Qt::WindingFill);
    add(mapped);
}

void GlyphPen::disc(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    fill(path);
}

// Removes from what is drawn so far; later strokes are not affected.
void GlyphPen::cut(const QPainterPath& area) { path_ = path_.subtracted(transform_.map(area)); }

// Runs `draw` on a fresh pen of the same width and returns the area without adding it, so the
// caller can fill it or cut it out. `centre` is the point that stays in place while the rest
// shrinks towards it: around (12, 12) at 0.5, the point (5, 12.5) goes to (8.5, 12.25).
QPainterPath GlyphPen::drawn(QPointF centre, double scale, const std::function<void(GlyphPen&)>& draw) const {
    GlyphPen inner(width_);
    // The leftmost factor applies first: `centre` to the origin, scale, then back.
    inner.transform_ = QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform::fromScale(scale, scale) *
                       QTransform::fromTranslate(centre.x(), centre.y());
    draw(inner);
    // In this pen's own grid: cut() and fill() map it further.
    return inner.result();
}

void GlyphPen::inset(QPointF centre, double scale, const std::function<void(GlyphPen&)>& draw) {
    fill(drawn(centre, scale, draw));
}

namespace {

// The middle of the grid the glyphs are drawn on, with y growing downwards.
constexpr QPointF kCentre(12, 12);

QPainterPath roundRect(double x, double y, double w, double h, double r) {
    const QPainterPath path = continuousRoundedRect(QRectF(x, y, w, h), r);
    return path;
}

QPainterPath ellipse(QPointF centre, double r) {
    QPainterPath path;
    path.addEllipse(centre, r, r);
    return path;
}

// Angles follow Qt: 0 is at three o'clock and positive sweeps run counterclockwise. arcMoveTo
// starts the path on the arc itself; without it, arcTo would first draw a line from the origin.
QPainterPath arc(QPointF centre, double r, double startDegrees, double sweepDegrees) {
    const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    QPainterPath path;
    path.arcMoveTo(box, startDegrees);
    path.arcTo(box, startDegrees, sweepDegrees);
    return path;
}

// These calls put each new step in front of the earlier ones, so the last translate acts first,
// the reverse of the product in drawn. Positive degrees turn clockwise, as y points down.
QPainterPath rotated(const QPainterPath& path, QPointF centre, double degrees) {
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t.map(path);
}

// Base glyphs.

void checkmark(GlyphPen& g) { g.polyline({{5, 12.5}, {9.5, 17}, {19, 6.5}}); }
void xmark(GlyphPen& g) {
    g.line({6, 6}, {18, 18});
    g.line({18, 6}, {6, 18});
}
void plus(GlyphPen& g) {
    g.line({12, 4}, {12, 20});
    g.line({4, 12}, {20, 12});
}
void minus(GlyphPen& g) { g.line({4, 12}, {20, 12}); }
void exclamationmark(GlyphPen& g) {
    g.line({12, 4}, {12, 14});
    // The dot's radius follows the line width, so it stays heavier than the stem at any weight. At
    // width 2 the stem's round cap ends at 15 and the dot begins at 17.8.
    g.disc({12, 19.5}, g.width() * 0.85);
}
void questionmark(GlyphPen& g) {
    QPainterPath p;
    p.moveTo(7.5, 8.5);
    p.cubicTo(7.5, 3.5, 16.5, 3.5, 16.5, 8.5);
    p.cubicTo(16.5, 11.5, 12, 11.5, 12, 14.5);
    g.stroke(p);
    g.disc({12, 19.5}, g.width() * 0.85);
}
void info(GlyphPen& g) {
    g.disc({12, 5}, g.width() * 0.9);
    g.polyline({{9.5, 10}, {12, 10}, {12, 19}});
    g.line({9, 19}, {15, 19});
}
void pauseBars(GlyphPen& g) {
    g.line({9, 6}, {9, 18});
    g.line({15, 6}, {15, 18});
}
void arrowUp(GlyphPen& g) {
    g.line({12, 20}, {12, 4});
    g.polyline({{5.5, 10.5}, {12, 4}, {18.5, 10.5}});
}
void arrowUpRight(GlyphPen& g) {
    g.line({6, 18}, {18, 6});
    g.polyline({{8.5, 6}, {18, 6}, {18, 15.5}});
}
void chevronLeft(GlyphPen& g) { g.polyline({{15, 4.5}, {7.5, 12}, {15, 19.5}}); }
void chevronRight(GlyphPen& g) { g.polyline({{9, 4.5}, {16.5, 12}, {9, 19.5}}); }

// Symmetrical about x = 12: the two curves mirror each other, so a change to one side needs the
// same on the other.
QPainterPath shield() {
    QPainterPath p;
    p.moveTo(12, 2.5);
    p.lineTo(20, 5.5);
    p.lineTo(20, 11);
    p.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
    p.cubicTo(7.5, 19.5, 4, 16, 4, 11);
    p.lineTo(4, 5.5);
    p.closeSubpath();
    return p;
}

// A rounded box with a pointed tail at its lower left or right. For the box (2.5, 3, 19, 15) with
// a left tail, the tip is at (4.5, 21.5).
QPainterPath bubble(QRectF box, bool tailLeft) {
    QPainterPath p = roundRect(box.x(), box.y(), box.width(), box.height(), 5);
    QPainterPath tail;
    // The tail's base lies 2 above the bottom edge, inside the body, so the union leaves no seam
    // between them.
    const double y = box.bottom() - 2;
    if (tailLeft) {
        tail.moveTo(box.left() + 3, y);
        tail.lineTo(box.left() + 2, box.bottom() + 3.5);
        tail.lineTo(box.left() + 8.5, y);
    } else {
        tail.moveTo(box.right() - 3, y);
        tail.lineTo(box.right() - 2, box.bottom() + 3.5);
        tail.lineTo(box.right() - 8.5, y);
    }
    tail.closeSubpath();
    return p.united(tail);
}

// One disc with a second, shifted up and to the right, taken out of it.
QPainterPath crescent() { return ellipse({10.5, 13}, 8).subtracted(ellipse({15.5, 8.5}, 7)); }

QPainterPath hand() {
    // `x` is the finger's middle and `top` its tip. Fingers run down to y = 15, well into the palm
    // that starts at 10.5, so the union joins them.
    auto finger = [](double x, double top) { return roundRect(x - 1.4, top, 2.8, 15 - top, 1.4); };
    QPainterPath shape = roundRect(6.2, 10.5, 12, 11, 5)
                             .united(finger(7.6, 6))
                             .united(finger(10.6, 3.5))
                             .united(finger(13.6, 4))
                             .united(finger(16.6, 6.5));
    // The thumb turns counterclockwise about a point near its lower end, so its tip swings out to
    // the left.
    shape = shape.united(rotated(roundRect(4.2, 10.5, 2.8, 8, 1.4), {5.6, 17.5}, -38));
    // The tilted thumb reaches further left than the palm does right, so the whole hand is shifted
    // towards the middle.
    return QTransform::fromTranslate(0.8, 0).map(shape);
}

QPainterPath speaker() {
    QPainterPath p;
    p.addPolygon(QPolygonF({{3, 9}, {7, 9}, {12, 4.5}, {12, 19.5}, {7, 15}, {3, 15}}));
    p.closeSubpath();
    return p;
}

QPainterPath triangle() {
    QPainterPath p;
    p.addPolygon(QPolygonF({{12, 3.5}, {21.5, 20}, {2.5, 20}}));
    p.closeSubpath();
    return p;
}

void triangleMark(GlyphPen& g) {
    g.line({12, 9.5}, {12, 13.5});
    g.disc({12, 17}, g.width() * 0.8);
}

// Four tips at distance r, joined by curves whose control point is the centre, which draws the
// sides inwards. With r = 8 a side passes just 2 right and 2 up of the centre between two tips.
QPainterPath star(QPointF c, double r) {
    QPainterPath p;
    p.moveTo(c.x(), c.y() - r);
    p.quadTo(c, {c.x() + r, c.y()});
    p.quadTo(c, {c.x(), c.y() + r});
    p.quadTo(c, {c.x() - r, c.y()});
    p.quadTo(c, {c.x(), c.y() - r});
    return p;
}

// The two forms differ by the filled body alone; outline, cap and needle are shared, so they keep
// the same shape when one replaces the other.
void pin(GlyphPen& g, bool filled) {
    QPainterPath body;
    body.addPolygon(QPolygonF({{9.5, 3.5}, {14.5, 3.5}, {14.5, 8.5}, {17.5, 13}, {6.5, 13}, {9.5, 8.5}}));
    body.closeSubpath();
    if (filled) g.fill(body);
    g.outline(body);
    g.line({8, 3.5}, {16, 3.5});
    g.line({12, 13}, {12, 21});
}

// "name.circle" and "name.circle.fill" of a base glyph.
void circled(GlyphPen& g, const GlyphDrawing& glyph) {
    g.circle(kCentre, 9.5);
    g.inset(kCentre, 0.5, glyph);
}
// The glyph is cut out of the disc, so whatever lies behind the icon shows through it.
void onDisc(GlyphPen& g, const GlyphDrawing& glyph) {
    g.disc(kCentre, 10.2);
    g.cut(g.drawn(kCentre, 0.5, glyph));
}

// Spreads `pieces` marks evenly around a circle of radius 9, as dots or as arcs.
void dashedCircle(GlyphPen& g, int pieces, bool dots) {
    for (int i = 0; i < pieces; ++i) {
        const double angle = 360.0 * i / pieces;
        if (dots) {
            const double a = angle * std::numbers::pi / 180;
            g.disc({12 + 9 * std::cos(a), 12 + 9 * std::sin(a)}, g.width() * 0.6);
        } else {
            // A dash takes the middle 56 % of its step, with 22 % free on both sides. For 12
            // pieces the step is 30 degrees, and the first dash runs from 6.6 to 23.4; its round
            // caps narrow the gap a little.
            g.stroke(arc(kCentre, 9, angle + 360.0 / pieces * 0.22, 360.0 / pieces * 0.56));
        }
    }
}

}  // namespace

// The table is built on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::map<QString, GlyphDrawing>& glyphDrawings() {
    static const std::map<QString, GlyphDrawing> table = [] {
        std::map<QString, GlyphDrawing> t;
        // A base glyph yields three entries: plain, inside a ring, and cut out of a disc.
        const std::pair<const char*, GlyphDrawing> bases[] = {
            {"checkmark", checkmark}, {"xmark", xmark},     {"plus", plus},
            {"minus", minus},         {"info", info},       {"questionmark", questionmark},
            {"pause", pauseBars},     {"exclamationmark", exclamationmark},
        };
        // `glyph = glyph`: clang before 16 cannot capture a structured binding itself.
        for (const auto& [name, glyph] : bases) {
            t[name] = glyph;
            // The drawing is captured by value, because `bases` is gone once the table is built.
            t[QString(name) + ".circle"] = [glyph = glyph](GlyphPen& g) { circled(g, glyph); };
            t[QString(name) + ".circle.fill"] = [glyph = glyph](GlyphPen& g) { onDisc(g, glyph); };
        }
        // These two serve as bases for their circled forms; the bare names are taken out of the
        // table again.
        t.erase("info");
        t.erase("pause");

        t["arrow.up"] = arrowUp;
        t["arrow.up.right"] = arrowUpRight;
        t["chevron.left"] = chevronLeft;
        t["chevron.right"] = chevronRight;
        t["arrow.up.forward.app"] = [](GlyphPen& g) {
            g.outline(roundRect(3.5, 6.5, 14, 14, 3.5));
            // Opens the square's top-right corner, which lies at (17.5, 6.5). The arrow goes
            // through that opening and has to come after the cut.
            g.cut(ellipse({17.5, 6.5}, 5));
            g.line({9.5, 14.5}, {20, 4});
            g.polyline({{13, 4}, {20, 4}, {20, 11}});
        };
        // The heads sit at the outer ends, (5, 5) and (19, 19), so the arrows point apart. In the
        // next entry they sit at the inner ends and point at each other.
        t["arrow.up.left.and.arrow.down.right"] = [](GlyphPen& g) {
            g.line({5, 5}, {10.5, 10.5});
            g.polyline({{5, 11}, {5, 5}, {11, 5}});
            g.line({19, 19}, {13.5, 13.5});
            g.polyline({{19, 13}, {19, 19}, {13, 19}});
        };
        t["arrow.down.right.and.arrow.up.left"] = [](GlyphPen& g) {
            g.line({4.5, 4.5}, {10.5, 10.5});
            g.polyline({{10.5, 4.5}, {10.5, 10.5}, {4.5, 10.5}});
            g.line({19.5, 19.5}, {13.5, 13.5});
            g.polyline({{13.5, 19.5}, {13.5, 13.5}, {19.5, 13.5}});
        };
        t["arrowshape.turn.up.left"] = [](GlyphPen& g) {
            g.polyline({{9, 5}, {3.5, 10.5}, {9, 16}});
            QPainterPath body;
            body.moveTo(3.5, 10.5);
            body.lineTo(13.5, 10.5);
            body.cubicTo(18.5, 10.5, 20.5, 13.5, 20.5, 19);
            // The shaft starts at the head's tip, runs right and then bends down.
            g.stroke(body);
        };
        t["doc.on.doc"] = [](GlyphPen& g) {
            g.outline(roundRect(8.5, 2.5, 12, 15, 2.5));
            // The front page's rectangle, grown by one line width on all sides, is cleared from
            // the back page, which leaves a gap around the front one. At width 2 that clears 16 by
            // 19 from (1.5, 4.5). The front page has to be drawn afterwards.
            g.cut(roundRect(3.5 - g.width(), 6.5 - g.width(), 12 + 2 * g.width(), 15 + 2 * g.width(), 3));
            g.outline(roundRect(3.5, 6.5, 12, 15, 2.5));
        };
        t["doc.on.clipboard"] = [](GlyphPen& g) {
            g.outline(roundRect(4, 4, 16, 18, 2.5));
            // The cleared area is half a unit larger than the clip on all four sides, so a thin
            // gap separates the clip from the board.
            g.cut(roundRect(8, 2, 8, 4.5, 1.5));
            g.fill(roundRect(8.5, 2.5, 7, 3.5, 1.5));
            g.line({8.5, 11}, {15.5, 11});
            g.line({8.5, 15}, {13.5, 15});
        };
        t["doc.text"] = [](GlyphPen& g) {
            g.outline(roundRect(5, 2.5, 14, 19, 2.5));
            g.line({8.5, 8}, {15.5, 8});
            g.line({8.5, 12}, {15.5, 12});
            g.line({8.5, 16}, {13, 16});
        };
        // A page with its top-right corner folded, and what each kind of file shows on it.
        auto page = [](GlyphPen& g) {
            // The lower corners are bevelled by 2.5, and the slanted last piece is the edge of the
            // fold. The list ends on its starting point, so the outline meets there without being
            // closed.
            g.polyline({{14, 2.5}, {7.5, 2.5}, {5, 5}, {5, 19}, {7.5, 21.5}, {16.5, 21.5}, {19, 19}, {19, 7.5}, {14, 2.5}});
            g.polyline({{14, 2.5}, {14, 7.5}, {19, 7.5}});
        };
        t["doc"] = page;
        // `page` is a local of the table's builder, so the entries that reuse it hold their own
        // copy.
        t["doc.richtext"] = [page](GlyphPen& g) {
            page(g);
            g.line({8.5, 11}, {15.5, 11});
            g.line({8.5, 14.5}, {15.5, 14.5});
            g.line({8.5, 18}, {12.5, 18});
            g.disc({10, 7}, 1.6);
        };
        t["doc.zipper"] = [page](GlyphPen& g) {
            page(g);
            // Teeth alternate: left ones at 6 and 10, right ones at 8 and 12, with the pull tab
            // below them.
            for (double y : {6.0, 10.0}) g.line({10, y}, {11.5, y});
            for (double y : {8.0, 12.0}) g.line({12.5, y}, {14, y});
            g.outline(roundRect(10, 14, 4, 4.5, 1));
        };
        t["photo"] = [](GlyphPen& g) {
            g.outline(roundRect(2.5, 4.5, 19, 15, 3));
            g.disc({8, 9.5}, 1.8);
            g.polyline({{4, 17.5}, {9.5, 12.5}, {13, 15.5}, {16, 12.5}, {20.5, 16.5}});
        };
        t["film"] = [](GlyphPen& g) {
            g.outline(roundRect(4, 2.5, 16, 19, 2.5));
            // The two uprights mark off the side strips; the short ticks further down divide these
            // into perforations.
            g.line({8, 2.5}, {8, 21.5});
            g.line({16, 2.5}, {16, 21.5});
            g.line({8, 12}, {16, 12});
            for (double y : {7.0, 17.0}) {
                g.line({4, y}, {8, y});
                g.line({16, y}, {20, y});
            }
        };
        t["waveform"] = [](GlyphPen& g) {
            const double heights[] = {4, 9, 15, 7, 12, 5, 9};
            // Bars stand 3 apart from x = 3 to 21 and are centred on y = 12: the tallest, 15, runs
            // from 4.5 to 19.5. The loop's 7 must match the number of heights.
            for (int i = 0; i < 7; ++i) g.line({3 + 3.0 * i, 12 - heights[i] / 2}, {3 + 3.0 * i, 12 + heights[i] / 2});
        };
        t["keyboard"] = [](GlyphPen& g) {
            g.outline(roundRect(2, 5.5, 20, 13, 2.5));
            // The lower row is shifted by 1.75, half the distance between keys, so the rows are
            // staggered: 6 above, 7.75 below.
            for (double x : {6.0, 9.5, 13.0, 16.5})
                for (double y : {9.5, 12.5}) g.dot({x + (y > 10 ? 1.75 : 0), y});
            g.line({8, 15.5}, {16, 15.5});
        };
        t["rectangle.on.rectangle"] = [](GlyphPen& g) {
            g.outline(roundRect(7.5, 4, 14, 11, 2.5));
            // Clears the front rectangle plus one line width around it, as in doc.on.doc.
            g.cut(roundRect(2.5 - g.width(), 9 - g.width(), 14 + 2 * g.width(), 11 + 2 * g.width(), 3));
            g.outline(roundRect(2.5, 9, 14, 11, 2.5));
        };
        t["square.grid.2x2"] = [](GlyphPen& g) {
            // Squares of 7 at 3.5 and 13.5 end at 10.5 and 20.5, which keeps the group symmetrical
            // about 12 with 3 between them.
            for (double x : {3.5, 13.5})
                for (double y : {3.5, 13.5}) g.outline(roundRect(x, y, 7, 7, 2));
        };
        t["square.and.arrow.down"] = [](GlyphPen& g) {
            // The box is left open between 8.5 and 15.5 for the arrow to come in from above.
            g.polyline({{8.5, 9.5}, {5, 9.5}, {5, 21}, {19, 21}, {19, 9.5}, {15.5, 9.5}});
            g.line({12, 2.5}, {12, 15});
            g.polyline({{8, 11}, {12, 15}, {16, 11}});
        };
        t["ellipsis"] = [](GlyphPen& g) {
            for (double x : {5.0, 12.0, 19.0}) g.disc({x, 12}, g.width() * 1.1);
        };
        t["tray"] = [](GlyphPen& g) {
            g.polyline({{3, 13}, {6, 5}, {18, 5}, {21, 13}, {21, 19}, {3, 19}}, true);
            // The inner lip starts and ends at the outline's widest points, (3, 13) and (21, 13),
            // and dips in the middle.
            g.polyline({{3, 13}, {8.5, 13}, {9.5, 15.5}, {14.5, 15.5}, {15.5, 13}, {21, 13}});
        };
        t["trash"] = [](GlyphPen& g) {
            g.line({3.5, 6}, {20.5, 6});
            g.polyline({{9, 6}, {9, 3.5}, {15, 3.5}, {15, 6}});
            g.polyline({{5.5, 6}, {6.5, 20.5}, {17.5, 20.5}, {18.5, 6}});
            g.line({10, 10}, {10, 17});
            g.line({14, 10}, {14, 17});
        };
        t["link"] = [](GlyphPen& g) {
            // Both links turn about their own centres. These lie about 9.2 apart, less than a
            // link's length of 11, so the ends overlap.
            g.outline(rotated(roundRect(3, 12, 11, 6, 3), {8.5, 15}, -45));
            g.outline(rotated(roundRect(10, 6, 11, 6, 3), {15.5, 9}, -45));
        };
        t["power"] = [](GlyphPen& g) {
            // The arc runs from 125 to 415 degrees, that is 55, and leaves a 70 degree gap around
            // the top where the line enters.
            g.stroke(arc({12, 13}, 8, 125, 290));
            g.line({12, 3}, {12, 11.5});
        };
        t["pin"] = [](GlyphPen& g) { pin(g, false); };
        t["pin.fill"] = [](GlyphPen& g) { pin(g, true); };
        t["paperclip"] = [](GlyphPen& g) {
            QPainterPath p;
            p.moveTo(15.5, 8);
            p.lineTo(15.5, 16.5);
            p.cubicTo(15.5, 21.5, 8.5, 21.5, 8.5, 16.5);
            p.lineTo(8.5, 6.5);
            p.cubicTo(8.5, 2.5, 13.5, 2.5, 13.5, 6.5);
            p.lineTo(13.5, 16);
            p.cubicTo(13.5, 18, 10.5, 18, 10.5, 16);
            p.lineTo(10.5, 8.5);
            // The clip is laid out upright, which keeps its coordinates simple, and tilted as a
            // whole at the end.
            g.stroke(rotated(p, kCentre, 40));
        };
        t["magnifyingglass"] = [](GlyphPen& g) {
            g.circle({10, 10}, 6.5);
            // The lens's rim crosses the diagonal at about 14.6, so the handle begins right at it.
            g.line({14.8, 14.8}, {20.5, 20.5});
        };
        t["pencil"] = [](GlyphPen& g) {
            g.polyline({{4, 20}, {5, 15.5}, {16, 4.5}, {19.5, 8}, {8.5, 19}}, true);
            g.line({13.5, 7}, {17, 10.5});
        };
        t["sparkles"] = [](GlyphPen& g) {
            g.fill(star({10, 13.5}, 8));
            g.fill(star({18.5, 5.5}, 3.8));
            g.fill(star({19, 17.5}, 2.6));
        };
        t["clock"] = [](GlyphPen& g) {
            g.circle(kCentre, 9);
            g.polyline({{12, 6.5}, {12, 12}, {16, 14.5}});
        };
        t["terminal"] = [](GlyphPen& g) {
            g.outline(roundRect(2.5, 4, 19, 16, 3));
            g.polyline({{6.5, 9}, {9.5, 12}, {6.5, 15}});
            g.line({11.5, 15.5}, {16, 15.5});
        };
        t["command"] = [](GlyphPen& g) {
            // The square's sides run on into a loop at each corner.
            QPainterPath p;
            for (double x : {9.0, 15.0}) {
                p.moveTo(x, 6);
                p.lineTo(x, 18);
            }
            for (double y : {9.0, 15.0}) {
                p.moveTo(6, y);
                p.lineTo(18, y);
            }
            // Loop centres with the angle where their arcs start. A loop goes three quarters
            // round, from the end of one side to the end of the crossing one: at (6, 6) it leaves
            // (9, 6) and arrives at (6, 9). A changed radius or line end breaks these meetings.
            const std::pair<QPointF, double> loops[] = {{{6, 6}, 0}, {{18, 6}, 270}, {{6, 18}, 90}, {{18, 18}, 180}};
            for (const auto& [centre, start] : loops) p.addPath(arc(centre, 3, start, 270));
            g.stroke(p);
        };
        t["network"] = [](GlyphPen& g) {
            // A globe: its rim, one meridian and three parallels.
            g.circle(kCentre, 9);
            QPainterPath meridian;
            meridian.addEllipse(kCentre, 4, 9);
            g.stroke(meridian);
            g.line({3, 12}, {21, 12});
            // Half the chord of the radius 9 rim at 4.5 above or below the middle, about 7.79, so
            // these parallels end on the rim.
            const double half = std::sqrt(81 - 4.5 * 4.5);
            g.line({12 - half, 7.5}, {12 + half, 7.5});
            g.line({12 - half, 16.5}, {12 + half, 16.5});
        };
        t["folder"] = [](GlyphPen& g) {
            g.polyline({{3, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 19}, {3, 19}}, true);
        };
        t["lock.shield"] = [](GlyphPen& g) {
            g.outline(shield());
            g.fill(roundRect(8.8, 11, 6.4, 5, 1));
            QPainterPath shackle;
            shackle.moveTo(10.3, 11);
            shackle.lineTo(10.3, 9.5);
            shackle.cubicTo(10.3, 7, 13.7, 7, 13.7, 9.5);
            shackle.lineTo(13.7, 11);
            // The shackle is thinner than the other strokes, and its feet stand on the lock body's
            // top edge at y = 11.
            g.stroke(shackle, 0.8);
        };
        t["checkmark.shield"] = [](GlyphPen& g) {
            g.outline(shield());
            g.inset({12, 11.5}, 0.5, checkmark);
        };
        t["xmark.shield"] = [](GlyphPen& g) {
            g.outline(shield());
            g.inset({12, 11.5}, 0.45, xmark);
        };
        t["checkmark.seal"] = [](GlyphPen& g) {
            QPolygonF seal;
            // Points 15 degrees apart alternate between radius 10 and 8, which gives twelve teeth:
            // the first is at (22, 12), the next dips to 8.
            for (int i = 0; i < 24; ++i) {
                const double a = i * std::numbers::pi / 12;
                const double r = i % 2 ? 8 : 10;
                seal << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
            }
            QPainterPath p;
            p.addPolygon(seal);
            p.closeSubpath();
            g.outline(p);
            g.inset(kCentre, 0.5, checkmark);
        };
        t["hand.raised"] = [](GlyphPen& g) { g.outline(hand()); };
        t["hand.raised.fill"] = [](GlyphPen& g) {
            g.fill(hand());
            // The same outline as in hand.raised, so both forms share their outer edge.
            g.outline(hand());
        };
        auto zzz = [](GlyphPen& g) {
            QPainterPath z1;
            z1.addPolygon(QPolygonF({{15, 2.5}, {19, 2.5}, {15, 6.5}, {19, 6.5}}));
            // The polygon is left open: its four points trace a Z in one stroke. The smaller
            // second letter gets a thinner line to stay legible.
            g.stroke(z1, 0.75);
            QPainterPath z2;
            z2.addPolygon(QPolygonF({{19.5, 9}, {22, 9}, {19.5, 11.5}, {22, 11.5}}));
            g.stroke(z2, 0.65);
        };
        t["moon.zzz"] = [zzz](GlyphPen& g) {
            g.outline(crescent());
            zzz(g);
        };
        t["moon.zzz.fill"] = [zzz](GlyphPen& g) {
            g.fill(crescent());
            g.outline(crescent());
            zzz(g);
        };
        t["speaker.wave.2.fill"] = [](GlyphPen& g) {
            g.fill(speaker());
            g.outline(speaker());
            // Both waves sweep from -45 to 45 degrees, so they open to the right, away from the
            // cone.
            g.stroke(arc({12, 12}, 4.5, -45, 90));
            g.stroke(arc({12, 12}, 8.5, -45, 90));
        };
        t["speaker.slash.fill"] = [](GlyphPen& g) {
            g.fill(speaker());
            g.outline(speaker());
            QPainterPath slash;
            slash.moveTo(3, 3);
            slash.lineTo(21, 21);
            QPainterPathStroker gap;
            // A band three line widths wide is cleared and the slash then takes the middle one,
            // leaving one width free on either side. Drawing the slash before the cut would erase
            // it.
            gap.setWidth(g.width() * 3);
            g.cut(gap.createStroke(slash));
            g.stroke(slash);
        };
        t["stop.fill"] = [](GlyphPen& g) { g.fill(roundRect(5, 5, 14, 14, 3)); };
        t["questionmark.bubble.fill"] = [](GlyphPen& g) {
            const QPainterPath b = bubble(QRectF(2.5, 3, 19, 15), true);
            g.fill(b);
            g.outline(b);
            // Cut last, out of the filled bubble, so the question mark shows as a hole.
            g.cut(g.drawn({12, 10.5}, 0.5, questionmark));
        };
        t["text.bubble"] = [](GlyphPen& g) {
            g.outline(bubble(QRectF(2.5, 3, 19, 15), true));
            g.line({7.5, 8.5}, {16.5, 8.5});
            g.line({7.5, 12.5}, {13.5, 12.5});
        };
        t["bubble.left.and.text.bubble.right"] = [](GlyphPen& g) {
            const QPainterPath right = bubble(QRectF(9.5, 9, 12.5, 9.5), false);
            g.outline(bubble(QRectF(2, 2.5, 12.5, 9.5), true));
            QPainterPathStroker margin;
            margin.setWidth(g.width() * 3);
            // Clears the right bubble's inside as well as a margin of 1.5 line widths around it,
            // so the left bubble seems to pass behind. The stroke alone would leave the left
            // bubble's lines visible inside the right one.
            g.cut(right.united(margin.createStroke(right)));
            g.outline(right);
            g.line({13, 12.5}, {18.5, 12.5});
            g.line({13, 15}, {16.5, 15});
        };
        t["person.crop.circle.badge.exclamationmark"] = [](GlyphPen& g) {
            g.circle({11, 12}, 9);
            g.circle({11, 9.5}, 3);
            QPainterPath shoulders;
            shoulders.moveTo(5.5, 18.2);
            shoulders.cubicTo(7, 14.5, 15, 14.5, 16.5, 18.2);
            g.stroke(shoulders);
            // The cleared disc is 1.2 larger in radius than the badge drawn next, which separates
            // the badge from the ring and shoulders.
            g.cut(ellipse({18.5, 17.5}, 6));
            g.disc({18.5, 17.5}, 4.8);
            g.cut(g.drawn({18.5, 17.5}, 0.38, exclamationmark));
        };
        t["point.3.connected.trianglepath.dotted"] = [](GlyphPen& g) {
            const QPointF corners[] = {{12, 4.5}, {4.5, 18.5}, {19.5, 18.5}};
            for (int i = 0; i < 3; ++i) {
                g.disc(corners[i], 2.7);
                // The remainder leads from the last corner back to the first, closing the
                // triangle. The dots sit around the middle of a side: between (12, 4.5) and (4.5,
                // 18.5) the central one is at (8.25, 11.5).
                const QPointF a = corners[i], b = corners[(i + 1) % 3];
                for (double f : {0.35, 0.5, 0.65}) g.disc(a + (b - a) * f, g.width() * 0.45);
            }
        };
        t["wrench.and.screwdriver"] = [](GlyphPen& g) {
            g.line({6, 6}, {16, 16});
            // The thick handle continues the thin shaft's diagonal; the line widths alone tell the
            // two tools' parts apart.
            g.stroke([] {
                QPainterPath handle;
                handle.moveTo(16.5, 16.5);
                handle.lineTo(19.5, 19.5);
                return handle;
            }(), 2.2);
            g.stroke([] {
                QPainterPath shaft;
                shaft.moveTo(4.5, 19.5);
                shaft.lineTo(12.5, 11.5);
                return shaft;
            }(), 1.8);
            g.circle({15.5, 8.5}, 3.6);
            // The bite is centred almost on the ring's rim, at its upper right, and opens it into
            // a jaw.
            g.cut(ellipse({18, 6}, 2.2));
        };
        t["circle.dashed"] = [](GlyphPen& g) { dashedCircle(g, 12, false); };
        t["circle.dotted"] = [](GlyphPen& g) { dashedCircle(g, 16, true); };
        t["exclamationmark.triangle"] = [](GlyphPen& g) {
            g.outline(triangle());
            // At scale 1 the mark keeps its own coordinates, which were chosen to fit the
            // triangle.
            g.inset({12, 12}, 1, triangleMark);
        };
        t["exclamationmark.triangle.fill"] = [](GlyphPen& g) {
            g.fill(triangle());
            g.outline(triangle());
            // drawn returns the mark as an area, which is what cut needs; drawn directly, it would
            // vanish into the filled triangle.
            g.cut(g.drawn({12, 12}, 1, triangleMark));
        };
        t["info.circle"] = [](GlyphPen& g) { circled(g, info); };
        t["checkmark.circle"] = [](GlyphPen& g) { circled(g, checkmark); };
        t["checkmark.circle.fill"] = [](GlyphPen& g) { onDisc(g, checkmark); };
        // A target: two rings with sights on the four sides.
        t["scope"] = [](GlyphPen& g) {
            g.circle(kCentre, 7.5);
            g.circle(kCentre, 2.5);
            g.line({12, 2}, {12, 6.5});
            g.line({12, 17.5}, {12, 22});
            g.line({2, 12}, {6.5, 12});
            g.line({17.5, 12}, {22, 12});
        };
        t["info.circle.fill"] = [](GlyphPen& g) { onDisc(g, info); };
        t["pause.circle.fill"] = [](GlyphPen& g) { onDisc(g, pauseBars); };
        return t;
    }();
    return table;
}

}  // namespace quillaro::app
