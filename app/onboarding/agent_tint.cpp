/*
 * Gives each of the four agent kinds its own fixed, opaque colour.
 */
#include "app/onboarding/agent_tint.h"

namespace quillaro::app {

QColor agentTint(quillaro::AgentKind agent) {
    switch (agent) {
        case quillaro::AgentKind::claude: return QColor::fromRgbF(0.95f, 0.55f, 0.18f);
        case quillaro::AgentKind::codex: return QColor::fromRgbF(0.27f, 0.46f, 0.96f);
        case quillaro::AgentKind::cursor: return QColor::fromRgbF(0.52f, 0.36f, 0.95f);
        case quillaro::AgentKind::antigravity: return QColor::fromRgbF(0.16f, 0.70f, 0.64f);
    }
    // Only a value outside the four cases gets here, and it comes out white.
    return Qt::white;
}

}  // namespace quillaro::app
