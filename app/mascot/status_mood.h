// The mascot's mood for a chat's status: how a chat's face looks wherever
// one is drawn for it (the ring, the alert chip).
#pragma once

#include "app/mascot/mascot_mood.h"
#include "app/store/view_types.h"

namespace quillaro::app {

MascotMood moodOf(SessionStatus status);

}  // namespace quillaro::app
