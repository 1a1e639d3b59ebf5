// The application's own stored files besides the core's chats and history:
// the attached files and the hook helper's debug trace. Erasing all stored
// data removes them; nothing here follows a link out of the state folder.
#pragma once

#include "core/base/result.h"
#include "core/model/quillaro_paths.h"

namespace quillaro::app {

// Deletes every item in the attachments folder (a link is removed, never
// followed), the debug marker and the debug trace. Goes on past a failure
// and reports the first one.
Status eraseLocalData(const QuillaroPaths& paths);

}  // namespace quillaro::app
