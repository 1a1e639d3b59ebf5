/*
 * Adds the system's hook handlers to an agent's parsed settings document, takes them out again,
 * and tells what is installed. Installing first runs the removal on the same document, so a
 * repeated install replaces the system's entries instead of piling them up. The functions work on
 * JSON values and hand back the changed value; no file is read or written here. The agent kind
 * picks the file path and decides whether the status line and the disabling flag are looked at.
 */
#include "core/connections/matcher_group_editor.h"

namespace quillaro {
namespace {

// Takes the system's handlers out of each group: a group left without
// handlers goes, a group that lost some keeps its place and other keys, and
// anything else (including a group with an empty "hooks" list) stays as it is.
void dropOursFromGroups(JSONValue::Array& groups) {
    JSONValue::Array kept;
    for (auto& group : groups) {
        JSONValue* handlers = group.get("hooks");
        JSONValue::Array* list = handlers ? handlers->arrayValue() : nullptr;
        // The order of the tests matters: dropOurs edits the list in place and tells whether it
        // took anything, so a list that was empty before gives false and its group is kept. A list
        // that held just one of the system's handlers becomes empty, and its group goes.
        if (list && dropOurs(*list) && list->empty()) continue;
        kept.push_back(std::move(group));
    }
    groups = std::move(kept);
}

}  // namespace

std::filesystem::path MatcherGroupEditor::configURL(const std::filesystem::path& home) const {
    return isClaude() ? home / ".claude/settings.json" : home / ".codex/hooks.json";
}

Result<JSONValue> MatcherGroupEditor::install(const std::optional<JSONValue>& document,
                                              const std::vector<HookSpec>& specs, const CommandLine& command) const {
    if (document && !document->isObject())
        return HookConfigError::notAnObject(configURL({}).filename().string());
    // The event lists are checked before anything is changed, since the loop below dereferences
    // arrayValue() without a test.
    if (document)
        if (Status lists = checkEventLists(document->get("hooks")); !lists) return lists.error();

    // A missing document starts as an empty object, so a first install and a repeated one take the
    // same path.
    JSONValue cleaned = remove(document.value_or(JSONValue::object()));
    const JSONValue* existing = cleaned.get("hooks");
    JSONValue hooks = existing ? *existing : JSONValue::object();
    for (const auto& spec : specs) {
        const JSONValue* stored = hooks.get(spec.event);
        JSONValue::Array groups = stored ? *stored->arrayValue() : JSONValue::Array{};
        dropOursFromGroups(groups);
        JSONValue group = JSONValue::object();
        if (spec.matcher) group.set("matcher", JSONValue::string(*spec.matcher));
        group.set("hooks", JSONValue::array({makeHandler(spec, command(spec.event), true, true)}));
        groups.push_back(std::move(group));
        hooks.set(spec.event, JSONValue::array(std::move(groups)));
    }
    cleaned.set("hooks", std::move(hooks));

    if (isClaude()) {
        // A status line of the user's own stays, and the system's is then not installed.
        const JSONValue* statusLine = cleaned.get("statusLine");
        if (!statusLine || isOurs(*statusLine)) {
            JSONValue ours = JSONValue::object();
            ours.set("type", JSONValue::string("command"));
            ours.set("command", JSONValue::string(command("StatusLine")));
            cleaned.set("statusLine", std::move(ours));
        }
    }
    return cleaned;
}

JSONValue MatcherGroupEditor::remove(JSONValue document) const {
    if (isClaude()) {
        const JSONValue* statusLine = document.get("statusLine");
        if (statusLine && isOurs(*statusLine)) document.remove("statusLine");
    }
    JSONValue* hooks = document.get("hooks");
    if (!hooks || !hooks->isObject()) return document;

    cleanEventLists(*hooks, dropOursFromGroups);
    // An empty "hooks" object goes too, whether the removal emptied it or it came that way.
    if (hooks->objectPairs()->empty()) document.remove("hooks");
    return document;
}

std::set<std::string> MatcherGroupEditor::installedEvents(const JSONValue& document) const {
    return eventsHoldingOurs(document.get("hooks"), HandlerPlacement::grouped);
}

std::set<std::string> MatcherGroupEditor::installedExtras(const JSONValue& document) const {
    const JSONValue* statusLine = isClaude() ? document.get("statusLine") : nullptr;
    if (statusLine && isOurs(*statusLine)) return {"statusLine"};
    return {};
}

bool MatcherGroupEditor::isEmptyShell(const JSONValue& document) const {
    // A document that is no object counts as empty; that test comes first because objectPairs() is
    // dereferenced after it.
    return !document.isObject() || document.objectPairs()->empty();
}

std::optional<std::string> MatcherGroupEditor::disabledReason(const JSONValue& document) const {
    if (!isClaude()) return std::nullopt;
    const JSONValue* flag = document.get("disableAllHooks");
    if (flag && flag->boolValue() == true) return "Hooks are turned off in Claude Code's settings (disableAllHooks).";
    return std::nullopt;
}

}  // namespace quillaro
