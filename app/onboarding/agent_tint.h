// Each agent's own colour, wherever the app shows the agent in colour (the
// onboarding's tiles and intro among them).
#pragma once

#include <QColor>

#include "core/model/agent_kind.h"

namespace quillaro::app {

QColor agentTint(quillaro::AgentKind agent);

}  // namespace quillaro::app
