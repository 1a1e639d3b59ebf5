// Ties the hand-off's views to the popup model: each view reads the model's
// hand-off again on every change, shows only while the hand-off is in the
// phase that has it, and the card's buttons go to the model's copy, save,
// open and cancel.
#pragma once

namespace quillaro::app {

class HandoffCard;
class HandoffEffects;
class HandoffStatusRow;
class PopupModel;

// Any of the views may be null. They must not outlive the model.
void bindHandoffViews(PopupModel& model, HandoffStatusRow* statusRow, HandoffCard* card, HandoffEffects* effects);

}  // namespace quillaro::app
