// The one place that maps an agent to its hook adapter.
#pragma once

#include "core/hook/agent_adapter.h"

namespace quillaro::Adapters {

// The adapter of `agent`; adapters hold no state, so one shared value each.
const AgentAdapter& adapter(AgentKind agent);

}  // namespace quillaro::Adapters
