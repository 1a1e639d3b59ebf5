/*
 * Maps the agent kinds to their display names; a value outside the four kinds gives an empty
 * string.
 */
#include "core/model/agent_kind.h"

namespace quillaro {

std::string_view displayName(AgentKind agent) {
    switch (agent) {
        case AgentKind::claude: return "Claude Code";
        case AgentKind::codex: return "Codex";
        case AgentKind::cursor: return "Cursor";
        case AgentKind::antigravity: return "Antigravity";
    }
    return "";
}

}  // namespace quillaro
