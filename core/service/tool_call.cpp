#include "core/service/tool_call.h"

namespace quillaro {
namespace {

// Whether two inputs are alike but for their first "description" member,
// if objects; a missing input is JSON null.
bool sameInput(const JSONValue* a, const JSONValue* b) {
    static const JSONValue none;
    const JSONValue& left = a ? *a : none;
    const JSONValue& right = b ? *b : none;
    if (!left.isObject() || !right.isObject()) return left == right;
    // Walks one object's members, passing over its first "description".
    struct Members {
        JSONValue::Object::const_iterator at, end;
        bool passed = false;
        bool done() {
            if (!passed && at != end && at->key == "description") {
                ++at;
                passed = true;
            }
            return at == end;
        }
    };
    Members l{left.objectPairs()->begin(), left.objectPairs()->end()};
    Members r{right.objectPairs()->begin(), right.objectPairs()->end()};
    for (;; ++l.at, ++r.at) {
        const bool leftDone = l.done(), rightDone = r.done();
        if (leftDone || rightDone) return leftDone && rightDone;
        if (!(*l.at == *r.at)) return false;
    }
}

}  // namespace

std::optional<ToolCall> ToolCall::of(const SharedPayload& payload) {
    const JSONValue* tool = payload ? payload->get("tool_name") : nullptr;
    if (!tool || !tool->stringValue()) return std::nullopt;
    ToolCall call{.tool = *tool->stringValue(), .input = nullptr, .useId = std::nullopt, .agent = std::nullopt};
    // Shares the payload's ownership: the input stays as long as the call.
    if (const JSONValue* input = payload->get("tool_input")) call.input = SharedPayload(payload, input);
    if (const JSONValue* id = payload->get("tool_use_id"); id && id->stringValue() && !id->stringValue()->empty())
        call.useId = *id->stringValue();
    if (const JSONValue* agent = payload->get("agent_id"); agent && agent->stringValue())
        call.agent = *agent->stringValue();
    return call;
}

bool ToolCall::isSameCall(const ToolCall& other) const {
    if (useId && other.useId) return *useId == *other.useId;
    return runsTheSame(other);
}

bool ToolCall::runsTheSame(const ToolCall& other) const {
    return tool == other.tool && agent == other.agent && sameInput(input.get(), other.input.get());
}

}  // namespace quillaro
