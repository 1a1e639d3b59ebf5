// How long the helper gives the service for one call: to get through to the
// socket, and for the answer once the request is written. Only the events
// the service may hold wait as long as the user may take; every other event
// has a short deadline, so that a wedged service (its socket accepting,
// nobody answering) costs the agent seconds, then the safe default.
#pragma once

#include <string_view>

#include "core/hook/agent_adapter.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

struct CallDeadlines {
    double connect = 0;  // a full listen queue is retried until then
    double answer = 0;
};

CallDeadlines callDeadlines(const AgentAdapter& adapter, std::string_view event, const QuillaroPaths& paths);

}  // namespace quillaro
