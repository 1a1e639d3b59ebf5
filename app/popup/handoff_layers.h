// The hand-off's layers on the popup canvas: the status row in the bar's
// content while a hand-off runs, the card under the bar once it is ready,
// and the burst and lights above the mascot while it runs. Their buttons go
// to the popup model's copy, save, open and cancel; they read the model again
// at every change of the canvas.
#pragma once

namespace quillaro::app {

class HandoffCard;
class HandoffEffects;
class HandoffStatusRow;
class PopupCanvas;

struct HandoffLayers {
    HandoffStatusRow* statusRow;
    HandoffCard* card;
    HandoffEffects* effects;
};

// Adds the three layers; the canvas owns them.
HandoffLayers addHandoffLayers(PopupCanvas& canvas);

}  // namespace quillaro::app
