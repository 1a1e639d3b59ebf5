#include "core/records/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "core/base/scoped_fd.h"
#include "core/records/file_slice.h"

namespace quillaro::BoundedFile {
namespace {

// Reads up to `count` bytes from where the file stands; absent on a failed read.
std::optional<std::string> readUpTo(int fd, int64_t count) {
    std::string data(static_cast<size_t>(count), '\0');
    size_t filled = 0;
    while (filled < data.size()) {
        ssize_t n = ::read(fd, data.data() + filled, data.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    data.resize(filled);
    return data;
}

void appendLines(std::string_view bytes, std::vector<std::string>& out) {
    for (std::string_view line : nonEmptyLines(bytes)) out.emplace_back(line);
}

}  // namespace

std::optional<BoundedLines> lines(const std::filesystem::path& path, int64_t headBytes, int64_t tailBytes, int64_t maxTotal) {
    // Non-blocking so that a pipe at the path cannot hold the reader; only a
    // regular file is read.
    ScopedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return std::nullopt;
    struct stat st{};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const int64_t size = st.st_size;

    BoundedLines result;
    if (size <= maxTotal) {
        auto all = readUpTo(file.get(), size);
        if (!all) return std::nullopt;
        appendLines(*all, result.lines);
        return result;
    }

    auto head = readUpTo(file.get(), headBytes);
    if (!head || head->empty()) return std::nullopt;
    appendLines(*head, result.lines);
    if (head->back() != '\n' && !result.lines.empty()) result.lines.pop_back();  // cut at the end

    // A failed seek reads the tail from wherever the file stands.
    ::lseek(file.get(), static_cast<off_t>(size - tailBytes), SEEK_SET);
    auto tail = readUpTo(file.get(), tailBytes);
    if (!tail || tail->empty()) return std::nullopt;
    // The tail's first line is always dropped: it may have been cut.
    const size_t headCount = result.lines.size();
    appendLines(*tail, result.lines);
    if (result.lines.size() > headCount) result.lines.erase(result.lines.begin() + static_cast<ptrdiff_t>(headCount));

    result.skippedBytes = std::max<int64_t>(0, size - headBytes - tailBytes);
    return result;
}

}  // namespace quillaro::BoundedFile
