/*
 * Picks the editor for an agent and supplies the list operations that editors share. The shape
 * check comes before an edit, cleaning takes the system's handlers out of the event lists, and new
 * handler objects are then built to go in. Cleaning and searching both use the catalog's marker
 * test, so they agree on whose handler is whose.
 */
#include "core/connections/hook_config_editor.h"

#include <algorithm>

#include "core/connections/antigravity_editor.h"
#include "core/connections/cursor_editor.h"
#include "core/connections/matcher_group_editor.h"

namespace quillaro {

// The text passed in starts the sentence, as in "hooks.json is not the shape Quillaro expects".
Error HookConfigError::notAnObject(const std::string& what) {
    return Error{what + " is not the shape Quillaro expects, so it was left untouched."};
}

const HookConfigEditor& HookConfigEditor::forAgent(AgentKind agent) {
    // Each editor is built once, on the first call, and lives until the program ends, so callers
    // may keep the reference. Claude and Codex share one class, told apart by the agent given to
    // it.
    static const MatcherGroupEditor claude(AgentKind::claude);
    static const MatcherGroupEditor codex(AgentKind::codex);
    static const CursorEditor cursor;
    static const AntigravityEditor antigravity;
    switch (agent) {
        case AgentKind::claude: return claude;
        case AgentKind::codex: return codex;
        case AgentKind::cursor: return cursor;
        case AgentKind::antigravity: return antigravity;
    }
    return claude;
}

Status checkEventLists(const JSONValue* hooks) {
    if (!hooks) return success();
    const auto* events = hooks->objectPairs();
    // An empty object passes, while {"Stop": {}} is refused because the value under the event is
    // not a list.
    if (!events || !std::all_of(events->begin(), events->end(), [](const auto& e) { return e.value.isArray(); }))
        return HookConfigError::notAnObject("The \"hooks\" section");
    return success();
}

JSONValue makeHandler(const HookSpec& spec, const std::string& command, bool withType, bool withExtra) {
    JSONValue handler = JSONValue::object();
    if (withType) handler.set("type", JSONValue::string("command"));
    handler.set("command", JSONValue::string(command));
    handler.set("timeout", JSONValue::integer(spec.timeoutSeconds));
    if (withExtra)
        for (const auto& [key, value] : spec.extra) handler.set(key, value);
    return handler;
}

bool dropOurs(JSONValue::Array& elements) {
    auto kept = std::remove_if(elements.begin(), elements.end(), [](const JSONValue& e) { return isOurs(e); });
    // Compared before the erase, which invalidates the iterator. The handlers that stay keep their
    // order.
    bool dropped = kept != elements.end();
    elements.erase(kept, elements.end());
    return dropped;
}

std::set<std::string> eventsHoldingOurs(const JSONValue* events, HandlerPlacement placement) {
    std::set<std::string> found;
    const auto* members = events ? events->objectPairs() : nullptr;
    if (!members) return found;
    auto holdsOurs = [placement](const JSONValue& element) {
        const JSONValue* inner = element.get("hooks");
        // With "either", an element that has a "hooks" list is judged by that list alone, and its
        // own "command" is not looked at. With "bare" the inner list is ignored, and with
        // "grouped" an element without one holds nothing.
        if (inner && inner->isArray() && placement != HandlerPlacement::bare)
            return std::any_of(inner->arrayValue()->begin(), inner->arrayValue()->end(), isOurs);
        return placement != HandlerPlacement::grouped && isOurs(element);
    };
    for (const auto& [event, value] : *members)
        if (const auto* list = value.arrayValue(); list && std::any_of(list->begin(), list->end(), holdsOurs))
            found.insert(event);
    return found;
}

// Survivors are moved to a new list in their old order, then put back. If "Stop" holds only the
// system's handler and "x" is 5, just "x" remains.
void cleanEventLists(JSONValue& hooks, const std::function<void(JSONValue::Array&)>& clean) {
    auto* members = hooks.objectPairs();
    if (!members) return;
    JSONValue::Object kept;
    for (auto& member : *members) {
        if (auto* list = member.value.arrayValue()) {
            clean(*list);
            // An event whose list was already empty before the cleaning is dropped here as well.
            if (list->empty()) continue;
        }
        kept.push_back(std::move(member));
    }
    *members = std::move(kept);
}

}  // namespace quillaro
