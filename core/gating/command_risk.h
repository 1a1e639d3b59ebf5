// CommandRisk: says in a few words why allowing a shell command that an agent
// wants to run could do lasting harm ("deletes files for good"), so that the
// permission card can warn before it is allowed. Advice only: it never blocks
// or changes a request, and a command that no rule matches is not flagged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {
namespace CommandRisk {

struct Finding {
    std::string reason;  // what the command would do, read after the command

    bool operator==(const Finding&) const = default;
};

// The first rule that any command of the line matches, each command read as
// the shell reads it, and every command nested in it too; absent for an
// absent or empty command or one that matches none. Pure; any thread.
std::optional<Finding> assess(std::optional<std::string_view> command);

// One command that the assessment judges: its words as the program receives
// them, and how deep it was read (0: a command of the line itself; more: one
// read from inside another, as the command of "sudo", the script of "sh -c",
// a substitution, an argument that holds a command line).
struct JudgedCommand {
    std::vector<std::string> words;
    int depth = 0;

    bool operator==(const JudgedCommand&) const = default;
};

// Every command `assess` judges, each before those read from inside it.
std::vector<JudgedCommand> judgedCommands(std::optional<std::string_view> command);

}  // namespace CommandRisk
}  // namespace quillaro
