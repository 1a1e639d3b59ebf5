// The one interface through which the system edits an agent's hook settings
// file, with one implementation per file shape. An editor works on a parsed
// document only and never touches the disk. Its promises: the user's own
// entries survive every edit in their place and order, the system's own
// entries are replaced rather than duplicated, and a file of a shape it does
// not understand is refused instead of being rewritten.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/connections/hook_catalog.h"
#include "core/json/json_value.h"
#include "core/model/agent_kind.h"

namespace quillaro {

// The error of an editor refusing a document: `what` names the part with the
// wrong shape ("settings.json", "hooks.json" or "The \"hooks\" section").
namespace HookConfigError {
Error notAnObject(const std::string& what);
}

class HookConfigEditor {
public:
    // Maps an event name to the command line its entry runs.
    using CommandLine = std::function<std::string(const std::string& event)>;

    virtual ~HookConfigEditor() = default;

    virtual AgentKind agent() const = 0;
    virtual std::filesystem::path configURL(const std::filesystem::path& home) const = 0;
    // The document (absent for a missing or blank file) with the system's
    // entries for `specs` in place of any earlier ones.
    virtual Result<JSONValue> install(const std::optional<JSONValue>& document, const std::vector<HookSpec>& specs,
                                      const CommandLine& command) const = 0;
    // The document without any of the system's entries; never fails.
    virtual JSONValue remove(JSONValue document) const = 0;
    // The events under which the document holds at least one system handler.
    virtual std::set<std::string> installedEvents(const JSONValue& document) const = 0;
    // The system's entries besides its hooks that the document holds, by key.
    virtual std::set<std::string> installedExtras(const JSONValue&) const { return {}; }
    // Whether a document holds nothing worth keeping: a file the system
    // created is deleted when removal leaves it like this.
    virtual bool isEmptyShell(const JSONValue& document) const = 0;
    // A sentence for the user when the agent's own setting switches the
    // system's hooks off.
    virtual std::optional<std::string> disabledReason(const JSONValue& document) const = 0;

    // The editor of an agent's settings file.
    static const HookConfigEditor& forAgent(AgentKind agent);
};

// Refuses a "hooks" section (absent is fine) that is not an object whose
// every value is a list: a value of another shape under one of the system's
// events would otherwise be replaced by the system's list.
Status checkEventLists(const JSONValue* hooks);

// The handler object the editors write: optionally "type": "command", then
// "command", "timeout" and, when `withExtra`, the entry's further keys.
JSONValue makeHandler(const HookSpec& spec, const std::string& command, bool withType, bool withExtra);

// `elements` without the system's handlers; true when any was taken out.
bool dropOurs(JSONValue::Array& elements);

// How an element of an event's list holds a system handler.
enum class HandlerPlacement {
    bare,     // the element is the handler
    grouped,  // the element is a group with a "hooks" list of handlers
    either,   // a group when it has a "hooks" list, else the handler itself
};

// The keys of `events` (an object from event name to a list; anything else
// holds none) whose list holds at least one system handler.
std::set<std::string> eventsHoldingOurs(const JSONValue* events, HandlerPlacement placement);

// Cleans the list of every event of a "hooks" object with `clean`; an event
// whose list ends up empty is taken out. Values other than lists stay.
void cleanEventLists(JSONValue& hooks, const std::function<void(JSONValue::Array&)>& clean);

}  // namespace quillaro
