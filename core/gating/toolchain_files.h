// Whether a version manager's file in or above a folder points a tool at a
// program by path: "cargo --version" beside a rust-toolchain.toml with a
// "path" runs the cargo found there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/gating/file_reads.h"
#include "core/gating/work_area.h"

namespace quillaro {

// Whether `program` (a base name) is one that rustup runs from the toolchain it picks.
bool isRustupProgram(std::string_view program);

// What a rustup toolchain file chooses: a channel ("stable", "1.80",
// "nightly-2024-05-01", or a linked toolchain's name), and the components
// and targets that must come with it. `channel` is empty where the file
// leaves it to rustup.
struct RustToolchainChoice {
    std::string channel;
    std::vector<std::string> components;
    std::vector<std::string> targets;
};

// The choice of "rust-toolchain.toml", or of the older "rust-toolchain"
// (`legacy`: a name alone, or the same TOML); absent when the file does more
// than choose a released toolchain, or cannot be followed.
std::optional<RustToolchainChoice> readRustToolchainFile(std::string_view text, bool legacy);

// `program` is the program's name, `folder` an absolute, resolved folder in
// `area`. rustup's toolchain files count for the Rust tools unless they
// only choose a released toolchain, asdf's and mise's ".tool-versions" (or
// the name `environment` gives asdf instead) for any program, and so does
// Volta's ".volta/hooks.json" inside the area, whose hooks run programs; a
// file that cannot be read counts, and so do files above a megabyte in all.
// The files are read through `reads`.
bool toolchainNamesProgram(std::string_view program, const std::filesystem::path& folder, const WorkArea& area,
                           FileReads& reads, const AgentEnvironment& environment = {});

}  // namespace quillaro
