// BackgroundWork: recognises the runs that the agents start on their own
// (Codex's memory and summary runs, Cursor's draft chats). The service ignores
// them and does not show them.
#pragma once

#include <string>

#include "core/model/agent_event.h"
#include "core/model/session.h"

namespace quillaro {

namespace BackgroundWork {

// `home` is the user's home folder as a path text, without a trailing slash.
bool isInternal(const AgentEvent& event, const std::string& home);
// A stored chat: only the folder and id rules can match it.
bool isInternal(const Session& chat, const std::string& home);

}  // namespace BackgroundWork

}  // namespace quillaro
