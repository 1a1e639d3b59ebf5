// What connecting or disconnecting does to one agent's settings file: its
// text before and after, the line diff and the system's hook events added and
// removed, plus the backup once the change has been applied.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/connections/line_diff.h"
#include "core/json/json_value.h"
#include "core/model/agent_kind.h"

namespace quillaro {

struct ConfigChange {
    AgentKind agent = AgentKind::claude;
    std::filesystem::path path;  // as the agent's editor names it, links not resolved
    bool fileExisted = false;    // the file was there, even if only white space
    std::string before;          // the file's bytes; empty for a missing file
    std::string after;           // equals before when nothing changes; empty in a disconnect: delete
    std::vector<DiffLine> diff;  // between the normalized old and new documents
    std::vector<std::string> addedEvents;    // sorted
    std::vector<std::string> removedEvents;  // sorted
    // The system's entries besides the hooks (Claude Code's "statusLine"), by key, sorted.
    std::vector<std::string> addedExtras;
    std::vector<std::string> removedExtras;
    std::optional<std::filesystem::path> backup;

    bool isNoChange() const { return before == after; }
    bool operator==(const ConfigChange&) const = default;
};

// The change as one JSON object, without the texts and the diff: agent, path,
// changed, fileExisted, deletesFile, addedEvents, removedEvents and backup.
JSONValue summaryJSON(const ConfigChange& change);

}  // namespace quillaro
