#include "core/base/file_io.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "core/base/scoped_fd.h"

namespace quillaro {
namespace {

Status writeAll(int fd, std::string_view data, const std::string& what) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemError(what, errno);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return success();
}

std::string temporarySibling(const std::filesystem::path& path) {
    unsigned long long token = 0;
    if (getrandom(&token, sizeof token, 0) != sizeof token) token = static_cast<unsigned long long>(getpid()) ^ reinterpret_cast<uintptr_t>(&token);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", token);
    return path.string() + suffix;
}

// Reads a regular file of at most `maxBytes` into `Bytes` (a string, or
// FileBytes), straight into its room sized once from the file: one byte
// more than it holds, so that the read that finds its end needs no room of
// its own. A file that grows meanwhile doubles the room, never past the limit.
template <class Bytes>
Result<Bytes> readWhole(const std::filesystem::path& path, size_t maxBytes) {
    auto opened = openRegularFile(path);
    if (!opened) return opened.error();
    const int fd = opened->get();
    struct stat st{};
    if (::fstat(fd, &st) != 0) return systemError("Could not read " + path.string(), errno);
    const size_t limit = maxBytes == std::numeric_limits<size_t>::max() ? maxBytes : maxBytes + 1;
    Bytes data;
    if (!data.resize(std::min(static_cast<size_t>(std::max<off_t>(st.st_size, 0)), maxBytes) + 1))
        return Error{"Could not read " + path.string() + ": out of memory", ENOMEM};
    size_t used = 0;
    for (;;) {
        if (used == data.size() && !data.resize(std::min(std::max<size_t>(2 * data.size(), 65536), limit)))
            return Error{"Could not read " + path.string() + ": out of memory", ENOMEM};
        ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return systemError("Could not read " + path.string(), errno);
        }
        if (n == 0) {
            data.resize(used);
            return data;
        }
        used += static_cast<size_t>(n);
        if (used > maxBytes) return Error{path.string() + " is too large", EFBIG};
    }
}

// A string's room, asked for as FileBytes' is.
struct StringBytes : std::string {
    bool resize(size_t size) {
        std::string::resize(size);
        return true;
    }
};

}  // namespace

Result<ScopedFd> openRegularFile(const std::filesystem::path& path) {
    // Non-blocking, so that a pipe or device at the path is refused rather than waited on.
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.isOpen()) return systemError("Could not open " + path.string(), errno);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) return systemError("Could not read " + path.string(), errno);
    if (!S_ISREG(st.st_mode)) return Error{path.string() + " is not a regular file", EINVAL};
    return fd;
}

Result<std::string> readFile(const std::filesystem::path& path) {
    return readSmallFile(path, std::numeric_limits<size_t>::max());
}

Result<std::string> readSmallFile(const std::filesystem::path& path, size_t maxBytes) {
    auto read = readWhole<StringBytes>(path, maxBytes);
    if (!read) return read.error();
    return std::string(std::move(*read));
}

Result<FileBytes> readFileBytes(const std::filesystem::path& path) {
    return readWhole<FileBytes>(path, std::numeric_limits<size_t>::max());
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode,
                           const std::function<Status()>& beforeRename) {
    std::string temp = temporarySibling(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return systemError("Could not create " + temp, errno);
    // The umask may have narrowed the mode; set exactly what was asked.
    Status status = ::fchmod(fd, mode) == 0 ? success() : Status(systemError("Could not set permissions of " + temp, errno));
    if (status.ok()) status = writeAll(fd, data, "Could not write " + temp);
    if (status.ok() && ::fsync(fd) != 0) status = systemError("Could not flush " + temp, errno);
    if (::close(fd) != 0 && status.ok()) status = systemError("Could not close " + temp, errno);
    if (status.ok() && beforeRename) status = beforeRename();
    if (status.ok() && ::rename(temp.c_str(), path.c_str()) != 0) status = systemError("Could not replace " + path.string(), errno);
    if (!status.ok()) {
        ::unlink(temp.c_str());
        return status;
    }
    int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return success();
}

Status makeDirectories(const std::filesystem::path& path, mode_t mode) {
    std::filesystem::path current;
    for (const auto& part : path) {
        current /= part;
        if (current == current.root_path()) continue;
        if (::mkdir(current.c_str(), mode) == 0) {
            ::chmod(current.c_str(), mode);  // not narrowed by the umask
            continue;
        }
        if (errno != EEXIST) return systemError("Could not create the folder " + current.string(), errno);
        struct stat st{};
        if (::stat(current.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Error{"Could not create the folder " + current.string() + ": a file is in the way", ENOTDIR};
    }
    return success();
}

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace quillaro
