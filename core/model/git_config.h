// Reading a git configuration file the way git reads it, to learn whether it
// names a program that git would run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

// One setting: "[diff \"tool\"] textconv = x" is section "diff", subsection
// "tool", name "textconv", value "x".
struct GitConfigEntry {
    std::string section;               // lower-cased
    std::string subsection;            // as written; empty when there is none
    std::string name;                  // lower-cased
    std::optional<std::string> value;  // absent for a name alone, which reads as true

    bool operator==(const GitConfigEntry&) const = default;
};

// The settings of a configuration text in order; absent where git would stop
// with "bad config line".
std::optional<std::vector<GitConfigEntry>> parseGitConfig(std::string_view text);

// Whether the setting names a program for git to run: a pager, editor,
// fsmonitor hook, external diff, textconv or filter driver, ssh command,
// signing program, credential helper, a "!" alias…
bool namesProgram(const GitConfigEntry& entry);

// Whether the setting includes another configuration file.
bool isInclude(const GitConfigEntry& entry);

}  // namespace quillaro
