// Which key of the popup triggers which of its actions, and whether the key
// is used up before it reaches the text field. Works on the model's public
// state and actions; GUI thread.
#pragma once

#include "app/popup/popup_key.h"
#include "app/popup/popup_model.h"

namespace quillaro::app::PopupKeyMap {

// Carries out the key's action on `popup`; true when the key was used.
bool press(PopupModel& popup, const PopupKey& key);

}  // namespace quillaro::app::PopupKeyMap
