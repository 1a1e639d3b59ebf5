// What rustup's proxies (cargo, rustc, rustup itself…) run for a folder:
// the toolchain rustup chooses there, found where rustup keeps it. A name
// may lead anywhere ("rustup toolchain link stage1 build/host/stage1"), and
// a release that is not installed, or lacks a component or target the
// toolchain file asks for, is downloaded and installed before the program runs.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/gating/agent_environment.h"
#include "core/gating/file_reads.h"
#include "core/gating/work_area.h"

namespace quillaro {

// Whether `program` (the resolved file the shell runs) is rustup's proxy and
// the toolchain it would choose in `folder` (absolute, resolved) lies inside
// `area`, is not installed whole, or cannot be told. Every name rustup may
// take in its order is judged: a toolchain named on the command line
// (`given`, from "cargo +stage1 …"), RUSTUP_TOOLCHAIN, the overrides and
// toolchain files of `folder` and the folders above it (read through
// `reads`), and the default.
bool rustupToolchainMayRunOrInstall(const std::filesystem::path& program, const std::filesystem::path& folder,
                                    const WorkArea& area, const AgentEnvironment& environment, FileReads& reads,
                                    std::string_view given = {});

}  // namespace quillaro
