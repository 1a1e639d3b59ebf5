// The layers of the popup's canvas, built in one place: the ring, the
// "No sessions match" text, the scope chip, the bar with its drag area, the
// hub, the selected chat's face and the mascot, and the rows and cards of
// popup_row_layers. Other layers join with one PopupCanvas::addLayer call
// each, at the depths below.
#pragma once

#include "app/popup/popup_canvas.h"

namespace quillaro::app {

// How the canvas stacks its layers: higher draws above.
namespace PopupDepth {
inline constexpr double ring = 5;
inline constexpr double noMatches = 5;
inline constexpr double rail = 6;
inline constexpr double scopeChip = 6;
inline constexpr double cards = 19;  // new chat, continue, reply and hand-off cards
inline constexpr double bar = 20;
inline constexpr double dragArea = 20.5;
inline constexpr double barContent = 21;
inline constexpr double grip = 21.2;
inline constexpr double hub = 22;
inline constexpr double faces = 23;  // the selected chat's face and the mascot
inline constexpr double effects = 24;
inline constexpr double toast = 30;
}  // namespace PopupDepth

// Builds the popup's own layers on the canvas.
void addPopupLayers(PopupCanvas& canvas);

}  // namespace quillaro::app
