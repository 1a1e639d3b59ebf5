/*
 * Reads bounded parts of files and splits them into lines. readFileSlice() does the opening,
 * checking and reading for both line readers: readNewLines() continues from a cursor and returns
 * the next one, while readTailLines() starts near the end.
 */
#include "core/records/file_slice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillaro {
namespace {

Date dateOf(const struct timespec& time) {
    return static_cast<Date>(time.tv_sec) + static_cast<Date>(time.tv_nsec) / 1e9;
}

}  // namespace

std::optional<FileSlice> readFileSlice(const std::filesystem::path& path,
                                       const std::function<int64_t(int64_t size)>& startFor, int64_t maxBytes) {
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the regular-file check
    // below then rejects it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st{};
    // Asks the open descriptor, so the answer is about the file being read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileSlice slice;
    slice.size = st.st_size;
    slice.modified = dateOf(st.st_mtim);
    // The callback may return a negative offset or one past the end.
    slice.start = std::clamp<int64_t>(startFor(slice.size), 0, slice.size);

    // A file of 1000 bytes read from 900 with a limit of 400 gives 100; a negative limit gives 0.
    const int64_t wanted = std::min(slice.size - slice.start, std::max<int64_t>(maxBytes, 0));
    slice.bytes.resize(static_cast<size_t>(wanted));
    size_t filled = 0;
    while (filled < slice.bytes.size()) {
        // One call may return less than asked, so the loop continues at the next unread byte.
        ssize_t n = ::pread(fd, slice.bytes.data() + filled, slice.bytes.size() - filled,
                            static_cast<off_t>(slice.start + static_cast<int64_t>(filled)));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;  // the file shrank while it was read
        filled += static_cast<size_t>(n);
    }
    slice.bytes.resize(filled);
    return slice;
}

std::optional<FileLines> readNewLines(const std::filesystem::path& path,
                                      const std::function<LineCursor(int64_t size)>& cursorFor, int64_t maxBytes,
                                      size_t maxLine) {
    LineCursor cursor;
    // The limit is at least maxLine + 1 bytes, so one read is enough to see that a line is too
    // long. With less, the cursor could stay before such a line for good.
    auto slice = readFileSlice(path, [&](int64_t size) {
        cursor = cursorFor(size);
        return cursor.offset;
    }, std::max(maxBytes, static_cast<int64_t>(maxLine) + 1));
    if (!slice) return std::nullopt;
    if (cursor.offset != slice->start) cursor = LineCursor{slice->start, false};  // clamped: a line start
    FileLines read{{}, {}, slice->size, slice->modified};
    const std::string_view bytes = slice->bytes;
    size_t pos = 0;
    bool passing = cursor.inLongLine;
    for (size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n', pos)) {
        // The line feed that ends an overlong line only clears `passing`; the bytes before it are
        // dropped.
        if (!passing && end > pos && end - pos <= maxLine) read.lines.emplace_back(bytes.substr(pos, end - pos));
        passing = false;
        pos = end + 1;
    }
    // What follows the last line feed: a line still being written, or one already too long to keep.
    if (passing || bytes.size() - pos > maxLine) {
        pos = bytes.size();
        passing = true;
    }
    // An unfinished line is read again from its start next time: "ab\ncd" from offset 0 gives "ab"
    // and the next offset 3.
    read.next = LineCursor{slice->start + static_cast<int64_t>(pos), passing};
    return read;
}

std::optional<FileLines> readTailLines(const std::filesystem::path& path, int64_t maxBytes, size_t maxLine) {
    auto slice = readFileSlice(path, [&](int64_t size) { return size - maxBytes; }, maxBytes);
    if (!slice) return std::nullopt;
    FileLines read{{}, LineCursor{slice->start + static_cast<int64_t>(slice->bytes.size()), false}, slice->size,
                   slice->modified};
    std::string_view bytes = slice->bytes;
    // A start inside the file may fall in the middle of a line, so everything up to the first line
    // feed is dropped.
    if (slice->start > 0) {
        size_t firstBreak = bytes.find('\n');
        bytes.remove_prefix(firstBreak == std::string_view::npos ? bytes.size() : firstBreak + 1);
    }
    // Unlike readNewLines(), this also keeps a last line that has no line feed yet.
    for (std::string_view line : nonEmptyLines(bytes))
        if (line.size() <= maxLine) read.lines.emplace_back(line);
    return read;
}

std::optional<Date> modificationTime(const std::filesystem::path& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return dateOf(st.st_mtim);
}

// The views point into `text`, so its storage must outlive them. "a\n\nb" gives "a" and "b".
std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace quillaro
