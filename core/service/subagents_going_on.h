// Which sub-agents of a chat go on past an event of its main agent, so that
// their tool calls and held requests stay. The interactive Claude Code runs
// sub-agents in the background: its turn ends while they still work (its
// Stop lists them in "background_tasks" as "running"), and a new prompt
// starts a turn beside them. A sub-agent's call is told by its "agent_id".
#pragma once

#include <optional>
#include <set>
#include <string>

#include "core/json/json_value.h"

namespace quillaro {

class SubagentsGoingOn {
public:
    // None: the session ended, and every agent of it with it.
    static SubagentsGoingOn none() { return {}; }
    // Every one: a new prompt ends none of them.
    static SubagentsGoingOn every();
    // Those a turn's end lists as still running (none for a Stop without the list).
    static SubagentsGoingOn listedIn(const JSONValue& turnEnd);

    // Whether the calls of `agent` (absent: the main agent) go on.
    bool includes(const std::optional<std::string>& agent) const;

private:
    bool every_ = false;
    std::set<std::string> listed_;
};

}  // namespace quillaro
