// CommandRisk: says in a few words why allowing a shell command that an agent
// wants to run could do lasting harm ("deletes files for good"), so that the
// permission card can warn before it is allowed. Advice only: it never blocks
// or changes a request, and a command that no rule matches is not flagged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillaro {
namespace CommandRisk {

struct Finding {
    std::string reason;  // what the command would do, read after the command

    bool operator==(const Finding&) const = default;
};

// The first rule that the command matches; absent for an absent or empty
// command or one that matches none. Pure; any thread.
std::optional<Finding> assess(std::optional<std::string_view> command);

}  // namespace CommandRisk
}  // namespace quillaro
