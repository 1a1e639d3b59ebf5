/*
 * Holds the hook table of each agent and turns an entry into the shell line that runs the helper.
 * The same table serves writing and recognising: the events that count as installed are derived
 * from it, so a new entry needs adding in one place. Handlers are recognised by the marker in
 * their command text, not by comparing whole command lines.
 */
#include "core/connections/hook_catalog.h"

namespace quillaro {
namespace {

HookSpec entry(std::string event, int timeoutSeconds) {
    HookSpec spec;
    spec.event = std::move(event);
    spec.timeoutSeconds = timeoutSeconds;
    return spec;
}

// Sets the long time-out and the flag together, so that an entry held for the user's answer is not
// cut off after the usual few seconds.
HookSpec waiting(std::string event) {
    HookSpec spec = entry(std::move(event), HookCatalog::userWaitTimeout);
    spec.waitsForUser = true;
    return spec;
}

// One shell word that stands for `text` exactly.
std::string singleQuoted(const std::string& text) {
    std::string word = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
        // quote added and the word opened again: it's becomes 'it'\''s'.
        if (c == '\'') word += "'\\''";
        else word += c;
    }
    return word + "'";
}

}  // namespace

std::vector<HookSpec> HookCatalog::specs(AgentKind agent, bool gateCommands) {
    switch (agent) {
        case AgentKind::claude:
            return {entry("SessionStart", 10), entry("UserPromptSubmit", 10), entry("SessionEnd", 5),
                    entry("PreToolUse", 10),   entry("PostToolUse", 10),      waiting("PermissionRequest"),
                    waiting("Stop"),           entry("Notification", 10),     entry("PreCompact", 10),
                    entry("PostCompact", 10)};
        case AgentKind::codex:
            return {entry("SessionStart", 10), entry("UserPromptSubmit", 10), entry("SessionEnd", 2),
                    entry("PreToolUse", 10),   entry("PostToolUse", 10),      waiting("PermissionRequest"),
                    waiting("Stop"),           entry("PreCompact", 10),       entry("PostCompact", 10),
                    entry("Interrupt", 2)};
        case AgentKind::cursor: {
            std::vector<HookSpec> list{entry("sessionStart", 10), entry("sessionEnd", 5)};
            // The gates go between "sessionEnd" and "postToolUse"; the list has nine entries with
            // them and seven without.
            if (gateCommands) {
                list.push_back(waiting("beforeShellExecution"));
                list.push_back(waiting("beforeMCPExecution"));
            }
            list.push_back(entry("postToolUse", 10));
            list.push_back(entry("afterAgentResponse", 10));
            list.push_back(entry("preCompact", 10));
            list.push_back(entry("preToolUse", 10));
            HookSpec stop = waiting("stop");
            // "loop_limit" caps how often a "stop" hook may send a follow-up
            // message; null lifts the cap so that every reply gets through.
            stop.extra.push_back({"loop_limit", JSONValue::null()});
            list.push_back(std::move(stop));
            return list;
        }
        case AgentKind::antigravity:
            return {entry("SessionStart", 10), entry("PreInvocation", 10), entry("PostToolUse", 10), waiting("Stop")};
    }
    return {};
}

std::string HookCatalog::command(const std::filesystem::path& helper, AgentKind agent, std::string_view event,
                                 const std::optional<std::filesystem::path>& quillaroHome) {
    std::string line;
    // The assignment stands before the command, so the shell sets the variable for this one run
    // only. Its name stays outside the quotes, since a quoted name would not be read as an
    // assignment.
    if (quillaroHome) line = "QUILLARO_HOME=" + singleQuoted(quillaroHome->string()) + " ";
    line += singleQuoted(helper.string());
    line += " --agent ";
    line += cliName(agent);
    line += " --event ";
    // Added without quotes, which suits the catalog's event names because they consist of letters
    // only.
    line += event;
    return line;
}

std::set<std::string> HookCatalog::installedEvents(AgentKind agent) {
    std::set<std::string> events;
    // Asking with gating on keeps the two Cursor gates in the set, so entries written under that
    // choice still count after the user turns it off.
    for (auto& spec : specs(agent, true)) events.insert(std::move(spec.event));
    return events;
}

// The marker may stand anywhere in the command, so an entry is recognised whatever folder its
// helper lies in and whether or not QUILLARO_HOME is set in front. A handler whose command is
// missing or not a string is the user's.
bool isOurs(const JSONValue& handler) {
    const JSONValue* command = handler.get("command");
    const std::string* text = command ? command->stringValue() : nullptr;
    return text && text->find(HookCatalog::marker) != std::string::npos;
}

}  // namespace quillaro
