// The pointer glow: the cursor's own image, tinted, sixteen times around a
// small circle and once in the middle, so that the pointer looks outlined in
// colour. It springs up when lit and fades and shrinks when put out.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

#include <array>

#include "app/kit/animation.h"

namespace quillaro::app::PointerGlow {

// The opening intro's colour.
QColor yellow();

inline constexpr double margin = 18;  // around the cursor image, in the glow window
inline constexpr double haloRadius = 2.5;
inline constexpr double shadowOpacity = 0.45;
inline constexpr double shadowRadius = 1.5;
inline constexpr double unlitScale = 0.8;  // about the top leading corner

// Where the sixteen tinted copies go, around the untouched centre.
std::array<QPointF, 16> haloOffsets();

// The animation towards lit or unlit.
Animation change(bool lit);

}  // namespace quillaro::app::PointerGlow
