/*
 * Picks the adapter for an agent kind from four statics, built together on the first call and kept
 * until the program ends, so a returned reference may be held; a new kind needs a static and a
 * case.
 */
#include "core/hook/adapters.h"

#include "core/hook/antigravity_adapter.h"
#include "core/hook/claude_style_adapter.h"
#include "core/hook/cursor_adapter.h"

namespace quillaro::Adapters {

const AgentAdapter& adapter(AgentKind agent) {
    static const ClaudeAdapter claude;
    static const CodexAdapter codex;
    static const CursorAdapter cursor;
    static const AntigravityAdapter antigravity;
    switch (agent) {
        case AgentKind::claude: return claude;
        case AgentKind::codex: return codex;
        case AgentKind::cursor: return cursor;
        case AgentKind::antigravity: return antigravity;
    }
    return claude;  // not reached: every agent is listed above
}

}  // namespace quillaro::Adapters
