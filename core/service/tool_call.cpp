#include "core/service/tool_call.h"

namespace quillaro {

std::optional<ToolCall> ToolCall::of(const JSONValue& payload) {
    const JSONValue* tool = payload.get("tool_name");
    if (!tool || !tool->stringValue()) return std::nullopt;
    ToolCall call{.tool = *tool->stringValue(), .input = JSONValue::null(), .useId = std::nullopt, .agent = std::nullopt};
    if (const JSONValue* input = payload.get("tool_input")) {
        call.input = *input;
        if (call.input.isObject()) call.input.remove("description");
    }
    if (const JSONValue* id = payload.get("tool_use_id"); id && id->stringValue() && !id->stringValue()->empty())
        call.useId = *id->stringValue();
    if (const JSONValue* agent = payload.get("agent_id"); agent && agent->stringValue())
        call.agent = *agent->stringValue();
    return call;
}

bool ToolCall::isSameCall(const ToolCall& other) const {
    if (useId && other.useId) return *useId == *other.useId;
    return runsTheSame(other);
}

bool ToolCall::runsTheSame(const ToolCall& other) const {
    return tool == other.tool && agent == other.agent && input == other.input;
}

}  // namespace quillaro
