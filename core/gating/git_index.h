// Reading a git index file for its gitlinks: the entries of submodules,
// which git enters (and runs itself in) whether or not ".gitmodules" names
// them; and for the attribute files it holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/gating/read_budget.h"

namespace quillaro {

// The paths of the gitlinks in an index of version 2, 3 or 4 whose object
// names have `hashBytes` bytes (20, or 32 for SHA-256), read in bounded
// pieces. None when there is no index; absent when it cannot be read
// (unreadable, not a regular file, too large, damaged), is a split index,
// whose other part holds entries too, or holds more gitlinks than `budget`
// allows: each takes its path's bytes and one entry.
std::optional<std::vector<std::string>> gitlinkPaths(const std::filesystem::path& index, size_t hashBytes,
                                                     ReadBudget& budget);

// The paths of the ".gitattributes" files an index holds, read the same way:
// git reads attributes from the index where the work tree has no such file.
std::optional<std::vector<std::string>> attributesFilePaths(const std::filesystem::path& index, size_t hashBytes,
                                                            ReadBudget& budget);

}  // namespace quillaro
