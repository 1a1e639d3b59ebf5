// Whether the environment a command runs in could make a read do more than
// read: a variable that makes a program load code, take its configuration or
// options from elsewhere, or write. Each variable belongs to one family, kept
// as data: the programs it reaches and the test its value must pass.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/model/agent_environment.h"
#include "core/model/work_area.h"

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

// Whether any variable of `environment` could make `program` (a base name)
// or what it starts run something, or write, for a read in `area`; one
// that `reachesRemote` also starts what git runs to reach a remote. A
// variable no family reads is doubt when its value, whole or in pieces,
// names a path that may lead into the area, or a file beside the command.
bool environmentMayRunProgram(const AgentEnvironment& environment, std::string_view program, const WorkArea& area,
                              bool reachesRemote = false);

}  // namespace quillaro
