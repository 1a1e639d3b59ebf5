// Whether the environment a command runs in could make a read do more than
// read: a variable that makes a program load code, take its configuration or
// options from elsewhere, or write. Each variable belongs to one family, kept
// as data: the programs it reaches and the test its value must pass.
#pragma once

#include <string_view>

#include "core/model/agent_environment.h"
#include "core/model/work_area.h"

namespace quillaro {

// Whether a family reads the variable: the helper passes exactly these, so
// that the service sees every one that matters and no other (tokens, keys).
bool isJudgedVariable(std::string_view name);

// Whether any variable of `environment` could make `program` (a base name)
// or what it starts run something, or write, for a read in `area`.
bool environmentMayRunProgram(const AgentEnvironment& environment, std::string_view program, const WorkArea& area);

}  // namespace quillaro
