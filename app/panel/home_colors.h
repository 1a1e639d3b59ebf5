// The dashboard's surfaces: the card colour fills the cards and what is drawn
// on them (rows, chips, session cards); the well colour lies under the
// illustrations. Not palette members: only the dashboard uses them.
#pragma once

#include <QColor>

namespace quillaro::app {

namespace HomeColors {

inline QColor card() { return QColor::fromRgbF(0.105f, 0.113f, 0.12f); }
inline QColor well() { return QColor::fromRgbF(0.072f, 0.079f, 0.085f); }
inline QColor white(double alpha) { return QColor(255, 255, 255, qRound(255 * alpha)); }
inline QColor black(double alpha) { return QColor(0, 0, 0, qRound(255 * alpha)); }

}  // namespace HomeColors

}  // namespace quillaro::app
