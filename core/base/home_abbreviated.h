// A path as the user knows it, with the home folder written "~".
#pragma once

#include <filesystem>
#include <string>

namespace quillaro {

// "~" for `home` itself and "~/…" below it, compared by their names alone
// ("/home/ann/" is home, "/home/anna" is not); any other path, or any path
// when `home` is empty or the root, comes back as it was given.
std::string homeAbbreviated(const std::filesystem::path& path, const std::filesystem::path& home);

}  // namespace quillaro
