/*
 * Edits the hooks document in memory: install puts one "quillaro" block into a copy of it, and
 * remove takes that block out. The other methods only read the document, to tell which events the
 * block holds, whether anything is left, and whether the user has switched the block off. Keys
 * beside the block are carried over as they are.
 */
#include "core/connections/antigravity_editor.h"

namespace quillaro {

const std::set<std::string>& AntigravityEditor::matcherEvents() {
    static const std::set<std::string> events{"PreToolUse", "PostToolUse"};
    return events;
}

std::filesystem::path AntigravityEditor::configURL(const std::filesystem::path& home) const {
    return home / ".gemini/config/hooks.json";
}

Result<JSONValue> AntigravityEditor::install(const std::optional<JSONValue>& document,
                                             const std::vector<HookSpec>& specs, const CommandLine& command) const {
    // A document of another shape is refused instead of overwritten; a missing one starts as an
    // empty object below.
    if (document && !document->isObject()) return HookConfigError::notAnObject("hooks.json");
    // The block is rebuilt whole: a user's "enabled": false is switched back on.
    JSONValue block = JSONValue::object();
    block.set("enabled", JSONValue::boolean(true));
    for (const auto& spec : specs) {
        JSONValue handler = makeHandler(spec, command(spec.event), true, false);
        // These events need one more layer, {"matcher": "*", "hooks": [handler]} when the spec
        // names no matcher; the others list the handler directly.
        if (matcherEvents().count(spec.event)) {
            JSONValue group = JSONValue::object();
            group.set("matcher", JSONValue::string(spec.matcher.value_or("*")));
            group.set("hooks", JSONValue::array({std::move(handler)}));
            handler = std::move(group);
        }
        block.set(spec.event, JSONValue::array({std::move(handler)}));
    }
    JSONValue doc = document.value_or(JSONValue::object());
    doc.set("quillaro", std::move(block));
    return doc;
}

JSONValue AntigravityEditor::remove(JSONValue document) const {
    // Every block goes: a repeated key would otherwise come forward as the block.
    while (document.get("quillaro")) document.remove("quillaro");
    return document;
}

std::set<std::string> AntigravityEditor::installedEvents(const JSONValue& document) const {
    // Accepts handlers in either placement, bare or inside a group, since install writes both.
    auto events = eventsHoldingOurs(document.get("quillaro"), HandlerPlacement::either);
    events.erase("enabled");  // the switch, never an event
    return events;
}

bool AntigravityEditor::isEmptyShell(const JSONValue& document) const {
    // The shape is tested first, as only an object has pairs to count; anything else also passes
    // for empty.
    return !document.isObject() || document.objectPairs()->empty();
}

std::optional<std::string> AntigravityEditor::disabledReason(const JSONValue& document) const {
    const JSONValue* block = document.get("quillaro");
    const JSONValue* enabled = block ? block->get("enabled") : nullptr;
    // A missing block or switch gives no reason: only an explicit false does.
    if (enabled && enabled->boolValue() == false)
        return "Quillaro's hooks are switched off in Antigravity's hooks.json (enabled: false).";
    return std::nullopt;
}

}  // namespace quillaro
