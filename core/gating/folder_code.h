// Programs that run code of the folder they start in although the command
// looks like a read, so that a user adds it to the safe prefixes: make's
// makefiles ("$(shell …)" runs under "make -n" too), the modules
// "python3 -m" imports from the folder before the installed ones, cargo's
// configuration files ("cargo metadata" runs the "build.rustc" they name).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gating/work_area.h"

namespace quillaro {

// Whether the program of `words` (a read-only command's words) would run
// code from files of `area`, started in `folder` (absolute, resolved): a
// makefile make reads, a module in the folder for "python3 -m", a project
// tool's file of code (cargo's configuration, a Gemfile…) in the folder or
// a folder above it in the area.
bool folderCodeMayRun(const std::vector<std::string>& words, const std::filesystem::path& folder, const WorkArea& area);

// What the settings page says as a prefix is added whose program runs the
// code of the folder it starts in; absent for any other prefix.
std::optional<std::string> folderCodeNote(std::string_view prefix);

}  // namespace quillaro
