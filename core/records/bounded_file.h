// Reading a transcript's lines without loading more than a set number of
// bytes: a large file gives its head and tail, and says how much of the
// middle was skipped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillaro {

struct BoundedLines {
    std::vector<std::string> lines;  // non-empty lines as raw bytes, without their line feeds
    int64_t skippedBytes = 0;
};

namespace BoundedFile {

// The limits every transcript reader uses.
inline constexpr int64_t kHeadBytes = 262'144;     // 256 KiB
inline constexpr int64_t kTailBytes = 6'291'456;   // 6 MiB
inline constexpr int64_t kMaxTotal = 8'388'608;    // 8 MiB

// A file of at most `maxTotal` bytes is read whole. A larger one gives the
// lines of its first `headBytes` (without a line cut at the end) and of its
// last `tailBytes` (always without the first line). Absent when the file
// cannot be opened or read. Expects tailBytes ≤ maxTotal. An empty file gives
// no lines.
std::optional<BoundedLines> lines(const std::filesystem::path& path, int64_t headBytes = kHeadBytes,
                                  int64_t tailBytes = kTailBytes, int64_t maxTotal = kMaxTotal);

}  // namespace BoundedFile
}  // namespace quillaro
