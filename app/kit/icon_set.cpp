/*
 * Turns a symbol name, size and weight into a filled shape. The drawing looked up by name runs
 * once per name and weight, and its path is cached on the grid. Each request then maps that path
 * to the wanted size, and painting fills the result with one colour.
 */
#include "app/kit/icon_set.h"

#include <QHash>
#include <QPainter>

#include "app/kit/icon_glyphs.h"

namespace quillaro::app {

namespace {

constexpr double kGrid = 24;
// Round symbols are 20 units across: that is the font size.
constexpr double kUnitsPerSize = 20;

double strokeWidth(QFont::Weight weight) {
    if (weight >= QFont::Bold) return 2.5;
    if (weight >= QFont::DemiBold) return 2.2;
    if (weight >= QFont::Medium) return 1.95;
    return 1.7;
}

// Glyphs are built once per name and weight, on the grid.
const QPainterPath& gridPath(const QString& name, QFont::Weight weight) {
    // Unknown names are cached too, as empty paths. The returned reference points into this hash,
    // so use it before another call inserts an entry.
    static QHash<QString, QPainterPath> cache;
    const QString key = name + QLatin1Char('@') + QString::number(int(weight));
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    QPainterPath path;
    const auto& drawings = glyphDrawings();
    if (auto it = drawings.find(name); it != drawings.end()) {
        GlyphPen pen(strokeWidth(weight));
        it->second(pen);
        path = pen.result();
    }
    return *cache.insert(key, path);
}

}  // namespace

namespace IconSet {

bool contains(const QString& name) { return glyphDrawings().count(name) > 0; }

QStringList names() {
    QStringList all;
    for (const auto& entry : glyphDrawings()) all << entry.first;
    return all;
}

// Size 20 gives 24, which leaves 2 on each side of a round symbol.
double side(double size) { return size * kGrid / kUnitsPerSize; }

QPainterPath path(const QString& name, double size, QFont::Weight weight) {
    const double scale = size / kUnitsPerSize;
    // The later call acts on points first: at size 10 the grid point (22, 12) moves to (10, 0),
    // then scales to (5, 0).
    QTransform t;
    t.scale(scale, scale);
    t.translate(-kGrid / 2, -kGrid / 2);
    return t.map(gridPath(name, weight));
}

void paint(QPainter& painter, const QString& name, const QRectF& box, double size, const QColor& color,
           QFont::Weight weight) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.translate(box.center());
    painter.drawPath(path(name, size, weight));
    painter.restore();
}

}  // namespace IconSet

}  // namespace quillaro::app
