// Reading into the end of a text in steps that grow with it, up to what a
// pipe or a socket's buffer holds at once: a short text touches no memory
// beyond its own bytes (for a short-lived process, each page touched first
// costs a fault).
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace quillaro {

// Calls `read(buffer, size)` (a read() or recv() of the caller's) for the
// next step and keeps what it gave at the end of `text`. Returns what it
// returned, with its errno.
template <typename Read>
ssize_t readAppending(std::string& text, Read read) {
    constexpr size_t kFirstStep = 4096;
    constexpr size_t kLargestStep = 65536;
    const size_t had = text.size();
    const size_t step = std::clamp(had, kFirstStep, kLargestStep);
    text.resize(had + step);
    const ssize_t count = read(text.data() + had, step);
    const int error = errno;
    text.resize(had + static_cast<size_t>(std::max<ssize_t>(count, 0)));
    errno = error;
    return count;
}

}  // namespace quillaro
