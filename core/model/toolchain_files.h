// Whether a version manager's file in or above a folder points a tool at a
// program by path: "cargo --version" beside a rust-toolchain.toml with a
// "path" runs the cargo found there.
#pragma once

#include <filesystem>
#include <string_view>

namespace quillaro {

// `program` is the program's name, `folder` an absolute, resolved folder.
// rustup's toolchain files count for the Rust tools unless they only choose a
// released toolchain, asdf's and mise's ".tool-versions" for any program; a
// file that cannot be read counts, and so do files above a megabyte in all.
bool toolchainNamesProgram(std::string_view program, const std::filesystem::path& folder);

}  // namespace quillaro
