// The application's own symbols, drawn with painter paths and looked up by
// the names the views use ("checkmark", "doc.on.doc", "xmark.circle.fill"…),
// so no icon theme is needed. A symbol is sized like a glyph of the system
// font at the given pixel size: its round symbols are that size across.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace quillaro::app {

namespace IconSet {

bool contains(const QString& name);
QStringList names();

// The symbol's outline, centred on (0, 0); empty for an unknown name.
QPainterPath path(const QString& name, double size, QFont::Weight weight = QFont::Normal);
// The square the symbol is drawn in.
double side(double size);

// Fills the symbol, centred in `box`.
void paint(QPainter& painter, const QString& name, const QRectF& box, double size, const QColor& color,
           QFont::Weight weight = QFont::Normal);

}  // namespace IconSet

}  // namespace quillaro::app
