// A setting that a shell runs (a pager, a git driver, fsmonitor, an editor,
// an ssh command) read as the shell reads it, so that the judge sees the
// words the programs receive: quotes removed, variables and "~" expanded.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

// The value of a variable in the environment the command gets: empty when
// it is unset, absent when it cannot be known (the helper passes only its
// name, or nothing of a secret).
using VariableValue = std::function<std::optional<std::string>(std::string_view name)>;

// The commands of `line`, joined by pipes, each as its words: quotes and
// escapes removed, "$NAME", "${NAME}" and a leading "~" or "~/" expanded.
// Absent where the line holds anything the judge does not read that way:
// another operator, a substitution, a pattern, a comment, an expansion of
// another form or of an unknown value, one that the shell would split.
std::optional<std::vector<std::vector<std::string>>> settingCommands(std::string_view line,
                                                                     const VariableValue& variable);

}  // namespace quillaro
