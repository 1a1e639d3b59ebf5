// The application's eight named colours. Every window takes its accent, text,
// background and status colours from here, so one table fixes the look.
#pragma once

#include <QColor>

namespace quillaro::app {

namespace Palette {

inline QColor amber() { return QColor::fromRgbF(0.961f, 0.725f, 0.259f); }
inline QColor blue() { return QColor::fromRgbF(0.478f, 0.682f, 0.961f); }
inline QColor green() { return QColor::fromRgbF(0.42f, 0.824f, 0.655f); }
inline QColor surface() { return QColor::fromRgbF(0.073f, 0.082f, 0.078f); }
inline QColor muted() { return QColor::fromRgbF(0.59f, 0.62f, 0.6f); }
inline QColor red() { return QColor::fromRgbF(0.949f, 0.439f, 0.42f); }
inline QColor cream() { return QColor::fromRgbF(0.933f, 0.914f, 0.851f); }
inline QColor text() { return QColor::fromRgbF(0.95f, 0.94f, 0.9f); }

// A control that cannot be used is drawn at this opacity.
inline constexpr double disabledOpacity = 0.4;

}  // namespace Palette

}  // namespace quillaro::app
