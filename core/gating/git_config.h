// Reading a git configuration file the way git reads it, to learn whether
// git, reading it, could be made to run a program or reach the network.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gating/read_budget.h"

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
// with "bad config line", or where the settings would hold more than
// `budget` allows: each takes the bytes it keeps and one entry.
std::optional<std::vector<GitConfigEntry>> parseGitConfig(std::string_view text, ReadBudget& budget);

// Whether the setting is one of the few that only describe the repository:
// its format, its remotes (over an ordinary transport) and branches, who
// commits. Any other (a pager, a hook, an alias, a fetch on demand, a help
// browser, and the next one git adds) is doubt.
bool isHarmless(const GitConfigEntry& entry);

// Whether the setting includes another configuration file.
bool isInclude(const GitConfigEntry& entry);

}  // namespace quillaro
