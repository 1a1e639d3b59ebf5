/*
 * Builds the set of sub-agents that outlast an event, either all of them or the ids a turn's end
 * lists, and answers whether an agent is in it.
 */
#include "core/service/subagents_going_on.h"

namespace quillaro {

SubagentsGoingOn SubagentsGoingOn::every() {
    SubagentsGoingOn going;
    going.every_ = true;
    return going;
}

SubagentsGoingOn SubagentsGoingOn::listedIn(const JSONValue& turnEnd) {
    SubagentsGoingOn going;
    const JSONValue* list = turnEnd.get("background_tasks");
    const JSONValue::Array* tasks = list ? list->arrayValue() : nullptr;
    // Without an array the set stays empty, and includes() is then false for any agent.
    if (!tasks) return going;
    // Those listed as done by now ("completed", "killed", …) ended with their calls.
    for (const JSONValue& task : *tasks) {
        const JSONValue* id = task.get("id");
        const JSONValue* status = task.get("status");
        if (id && id->stringValue() && status && status->stringValue() && *status->stringValue() == "running")
            going.listed_.insert(*id->stringValue());
    }
    return going;
}

bool SubagentsGoingOn::includes(const std::optional<std::string>& agent) const {
    // The main agent is absent here, so it is not included even under every().
    return agent && (every_ || listed_.count(*agent));
}

}  // namespace quillaro
