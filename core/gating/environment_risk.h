// Whether the environment a command runs in could make a read do more than
// read: a variable that makes a program load code, take its configuration or
// options from elsewhere, or write. Each variable belongs to one family, kept
// as data: the programs it reaches and the test its value must pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/gating/work_area.h"

namespace quillaro {

// What the helper passes of one variable of the agent's environment: only
// its name (an empty value) when its family judges the name alone, its
// value when its family judges that; of a variable no family reads, its
// value too, absent when its name says it holds a secret.
std::optional<std::string> passedValue(std::string_view name, std::string_view value);

// The value of `name` in the environment the command gets, as far as the
// helper passed it: empty when unset, absent when only its name was passed
// or nothing of it (a secret).
std::optional<std::string> knownValue(const AgentEnvironment& environment, std::string_view name);

// Whether any variable of `environment` could make one of `programs` (the
// base names of those a read reaches) run something, or write, for a read in
// `area`; one that `reachesRemote` also starts what git runs to reach a
// remote. A variable whose family reaches none of them, or of no family, is
// doubt when its value, whole or in pieces, names a path that may lead into
// the area, or a file beside the command; but not when every one of the
// programs is known and none reads it. A variable that holds paths naming a
// folder of the area by a relative path ("PERL5LIB=lib") is doubt for every
// program.
bool environmentMayRunProgram(const AgentEnvironment& environment, const std::vector<std::string>& programs,
                              const WorkArea& area, bool reachesRemote = false);

}  // namespace quillaro
