// Reading part of another program's file as it stands now: from an offset
// chosen once the size is known, up to a byte limit, with the size and the
// modification time read from the same open file. The watchers and the turn
// probe use it to tail logs and transcripts that grow while they read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"

namespace quillaro {

struct FileSlice {
    std::string bytes;  // from `start`, at most the limit asked for
    int64_t start = 0;
    int64_t size = 0;   // the file's size when it was opened
    Date modified = 0;
};

// Reads a regular file from `startFor(size)` (clamped to 0…size). Absent
// when the path is not a regular file or cannot be opened or read. A pipe
// or device at the path never blocks the reader.
std::optional<FileSlice> readFileSlice(const std::filesystem::path& path,
                                       const std::function<int64_t(int64_t size)>& startFor,
                                       int64_t maxBytes = std::numeric_limits<int64_t>::max());

// The modification time of a file, or absent when it cannot be read.
std::optional<Date> modificationTime(const std::filesystem::path& path);

// Splits text at line feeds, dropping empty lines.
std::vector<std::string_view> nonEmptyLines(std::string_view text);

}  // namespace quillaro
