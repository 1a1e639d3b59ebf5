/*
 * Edits a parsed hooks.json in memory, where each event holds a flat list of handlers. Installing
 * checks the shape, runs the editor's own removal, then appends one new handler per spec behind
 * the user's entries. Removal and the query for installed events both rely on the shared helpers
 * to tell the system's handlers from the user's.
 */
#include "core/connections/cursor_editor.h"

namespace quillaro {

std::filesystem::path CursorEditor::configURL(const std::filesystem::path& home) const {
    return home / ".cursor/hooks.json";
}

Result<JSONValue> CursorEditor::install(const std::optional<JSONValue>& document, const std::vector<HookSpec>& specs,
                                        const CommandLine& command) const {
    if (document && !document->isObject()) return HookConfigError::notAnObject("hooks.json");
    JSONValue doc = document.value_or(JSONValue::object());
    // Must pass before the loop below, which dereferences each stored list without a check.
    if (Status lists = checkEventLists(doc.get("hooks")); !lists) return lists.error();
    if (!doc.get("version")) {
        // The members are built anew so that "version" comes first; a version already in the file
        // is kept as it is.
        JSONValue::Object members{{"version", JSONValue::integer(1)}};
        for (auto& member : *doc.objectPairs()) members.push_back(std::move(member));
        doc = JSONValue::object(std::move(members));
    }

    // This also clears events the specs no longer name: with gating turned off, an earlier
    // "beforeShellExecution" entry goes here and is not written again.
    doc = remove(std::move(doc));
    const JSONValue* cleaned = doc.get("hooks");
    JSONValue hooks = cleaned ? *cleaned : JSONValue::object();
    for (const auto& spec : specs) {
        const JSONValue* stored = hooks.get(spec.event);
        JSONValue::Array handlers = stored ? *stored->arrayValue() : JSONValue::Array{};
        dropOurs(handlers);
        handlers.push_back(makeHandler(spec, command(spec.event), false, true));
        hooks.set(spec.event, JSONValue::array(std::move(handlers)));
    }
    doc.set("hooks", std::move(hooks));
    return doc;
}

JSONValue CursorEditor::remove(JSONValue document) const {
    JSONValue* hooks = document.get("hooks");
    if (!hooks || !hooks->isObject()) return document;
    // The "hooks" object stays, even when empty, and so does "version".
    cleanEventLists(*hooks, [](JSONValue::Array& handlers) { dropOurs(handlers); });
    return document;
}

std::set<std::string> CursorEditor::installedEvents(const JSONValue& document) const {
    return eventsHoldingOurs(document.get("hooks"), HandlerPlacement::bare);
}

// {"version":1,"hooks":{}} counts as empty; another top-level key, or one event left under
// "hooks", makes the answer false.
bool CursorEditor::isEmptyShell(const JSONValue& document) const {
    const auto* members = document.objectPairs();
    if (!members) return true;
    for (const auto& member : *members)
        if (member.key != "version" && member.key != "hooks") return false;
    const JSONValue* hooks = document.get("hooks");
    return !hooks || !hooks->isObject() || hooks->objectPairs()->empty();
}

}  // namespace quillaro
