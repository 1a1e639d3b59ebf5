// The one table of the hook entries the system registers with each agent:
// which events, in which order, with which time-out, and which of them may be
// held until the user answers. It also builds the command line every entry
// runs and recognises the system's own handlers among the user's.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/json_value.h"
#include "core/model/agent_kind.h"

namespace quillaro {

// One hook entry to be written into an agent's settings file.
struct HookSpec {
    std::string event;                   // the agent's own event name, exactly as it spells it
    std::optional<std::string> matcher;  // tool-name matcher; absent in every catalog entry
    int timeoutSeconds = 0;
    bool waitsForUser = false;           // may be held until the user answers
    JSONValue::Object extra;             // further handler keys, after the standard ones

    bool operator==(const HookSpec&) const = default;
};

namespace HookCatalog {

// Time-out of every entry that waits for the user (25 hours).
inline constexpr int userWaitTimeout = 90000;
// The helper's file name: every command the system writes contains it.
inline constexpr std::string_view marker = "quillaro-hook";

// The agent's entries in registration order. The flag changes only Cursor's
// list (its shell and MCP command gates).
std::vector<HookSpec> specs(AgentKind agent, bool gateCommands);

// The shell command line of one entry: the helper's path as one single-quoted
// word, then "--agent <name> --event <event>". With `quillaroHome` (Quillaro's
// state lies below another folder than the agents' files) the line first sets
// QUILLARO_HOME to it, so that the helper meets the service whatever
// environment the agent runs in.
std::string command(const std::filesystem::path& helper, AgentKind agent, std::string_view event,
                    const std::optional<std::filesystem::path>& quillaroHome = std::nullopt);

// The events that count as the system's for the agent, whatever gating the
// user chose: those of specs(agent, true).
std::set<std::string> installedEvents(AgentKind agent);

}  // namespace HookCatalog

// Whether one handler object is the system's: its first "command" member is a
// string that contains the marker.
bool isOurs(const JSONValue& handler);

}  // namespace quillaro
