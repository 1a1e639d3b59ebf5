// Reading part of another program's file as it stands now: from an offset
// chosen once the size is known, up to a byte limit, with the size and the
// modification time read from the same open file. The watchers, the turn
// probe and the step and usage readers use it to tail logs and transcripts
// that grow while they read, or to follow them from where they stopped,
// never holding more than a set number of bytes nor one line past a limit.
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

// Where a reader that follows a growing file stands: the next byte to read,
// and whether the bytes there continue a line too long to keep.
struct LineCursor {
    int64_t offset = 0;
    bool inLongLine = false;

    bool operator==(const LineCursor&) const = default;
};

struct FileLines {
    std::vector<std::string> lines;  // non-empty, without line feeds, none longer than the limit asked for
    LineCursor next;                 // readNewLines: where the following read goes on
    int64_t size = 0;                // the file's size when it was opened
    Date modified = 0;
};

// The whole lines from `cursorFor(size)` on (its offset clamped to 0…size),
// reading at most `maxBytes` of the file (at least `maxLine` + 1). A last
// line without its line feed is left for a later read, unless it is longer
// than `maxLine` already; every line longer than that is passed over, across
// reads if need be, so the cursor always moves on. Absent as readFileSlice.
std::optional<FileLines> readNewLines(const std::filesystem::path& path,
                                      const std::function<LineCursor(int64_t size)>& cursorFor, int64_t maxBytes,
                                      size_t maxLine);

// The lines of the last `maxBytes` of a file, the first left out when the
// read starts inside the file (it may be cut) and any longer than `maxLine`
// left out; a last line without its line feed is kept.
std::optional<FileLines> readTailLines(const std::filesystem::path& path, int64_t maxBytes, size_t maxLine);

// The modification time of a regular file; absent for anything else, or
// when it cannot be read.
std::optional<Date> modificationTime(const std::filesystem::path& path);

// Splits text at line feeds, dropping empty lines.
std::vector<std::string_view> nonEmptyLines(std::string_view text);

}  // namespace quillaro
