// Whether a version manager's file in or above a folder points a tool at a
// program by path: "cargo --version" beside a rust-toolchain.toml with a
// "path" runs the cargo found there.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/model/agent_environment.h"
#include "core/model/work_area.h"

namespace quillaro {

// `program` is the program's name, `folder` an absolute, resolved folder in
// `area`. rustup's toolchain files count for the Rust tools unless they
// only choose a released toolchain, asdf's and mise's ".tool-versions" (or
// the name `environment` gives asdf instead) for any program, and so does
// Volta's ".volta/hooks.json" inside the area, whose hooks run programs; a
// file that cannot be read counts, and so do files above a megabyte in all.
bool toolchainNamesProgram(std::string_view program, const std::filesystem::path& folder, const WorkArea& area,
                           const AgentEnvironment& environment = {});

}  // namespace quillaro
