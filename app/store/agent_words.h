// How the interface names an agent in running text and on its buttons.
#pragma once

#include <QString>

#include "app/store/view_types.h"

namespace quillaro::app {

// "Claude" for Claude Code, the display name for the others.
QString shortName(Agent agent);
// The agent is a command run in a terminal (Claude Code, Codex), not a
// desktop application (Cursor, Antigravity).
bool runsInTerminal(Agent agent);
// The button that brings a chat's agent forward: "Open terminal" for the
// commands (their chat's terminal, or a new one), "Open Cursor" for the others.
QString openAgentTitle(Agent agent);

}  // namespace quillaro::app
