#include "core/base/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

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

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryDigits = 16;

std::string temporarySibling(const std::filesystem::path& path) {
    unsigned long long token = 0;
    if (getrandom(&token, sizeof token, 0) != sizeof token) token = static_cast<unsigned long long>(getpid()) ^ reinterpret_cast<uintptr_t>(&token);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp-%016llx", token);
    return path.string() + suffix;
}

// The name of the file that `name` is a new file of, as temporarySibling
// names it; absent for any other name.
std::optional<std::string_view> temporaryOf(std::string_view name) {
    if (name.size() <= kTemporaryMark.size() + kTemporaryDigits) return std::nullopt;
    const std::string_view digits = name.substr(name.size() - kTemporaryDigits);
    const std::string_view rest = name.substr(0, name.size() - kTemporaryDigits);
    if (!rest.ends_with(kTemporaryMark)) return std::nullopt;
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return rest.substr(0, rest.size() - kTemporaryMark.size());
}

constexpr size_t kUnstatedFileRoom = 4096;

// What a read does with a file longer than its limit.
enum class Overflow { refuse, cut };

// Reads an open regular file of at most `maxBytes` into `Bytes` (a string,
// or FileBytes), straight into its room sized once from the file: one byte
// more than it holds, so that the read that finds its end needs no room of
// its own. A file that grows meanwhile doubles the room, never past the
// limit. A longer file is an error, or with Overflow::cut its first
// `maxBytes` bytes.
template <class Bytes>
Result<Bytes> readOpened(int fd, const struct stat& st, const std::filesystem::path& path, size_t maxBytes,
                         Overflow overflow) {
    if (overflow == Overflow::refuse && st.st_size > 0 && static_cast<uint64_t>(st.st_size) > maxBytes)
        return Error{path.string() + " is too large", EFBIG};
    const size_t limit = maxBytes == std::numeric_limits<size_t>::max() ? maxBytes : maxBytes + 1;
    // The kernel's own files state no size, and its settings give their text
    // only to a read from the start: such a file's first read gets a page.
    const size_t stated = st.st_size > 0 ? static_cast<size_t>(st.st_size) : kUnstatedFileRoom;
    Bytes data;
    if (!data.resize(std::min(stated, maxBytes) + 1))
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
        if (used > maxBytes && overflow == Overflow::cut) {
            data.resize(maxBytes);
            return data;
        }
        if (used > maxBytes) return Error{path.string() + " is too large", EFBIG};
    }
}

template <class Bytes>
Result<Bytes> readWhole(const std::filesystem::path& path, size_t maxBytes) {
    struct stat st{};
    auto opened = openRegularFile(path, &st);
    if (!opened) return opened.error();
    return readOpened<Bytes>(opened->get(), st, path, maxBytes, Overflow::refuse);
}

// A string's room, asked for as FileBytes' is.
struct StringBytes : std::string {
    bool resize(size_t size) {
        std::string::resize(size);
        return true;
    }
};

}  // namespace

Result<ScopedFd> openRegularFile(const std::filesystem::path& path, struct stat* status) {
    // Non-blocking, so that a pipe or device at the path is refused rather than waited on.
    ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.isOpen()) return systemError("Could not open " + path.string(), errno);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) return systemError("Could not read " + path.string(), errno);
    if (!S_ISREG(st.st_mode)) return Error{path.string() + " is not a regular file", EINVAL};
    if (status) *status = st;
    return fd;
}

std::filesystem::path resolvingLinks(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    // Follow at most as many links as the system itself would.
    for (int hop = 0; hop < 40; ++hop) {
        char target[PATH_MAX];
        ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0 || static_cast<size_t>(length) >= sizeof target) break;
        std::filesystem::path next(std::string(target, static_cast<size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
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

Result<FileBytes> readFileStart(int fd, const struct stat& status, size_t maxBytes, const std::filesystem::path& path) {
    return readOpened<FileBytes>(fd, status, path, maxBytes, Overflow::cut);
}

Result<AtomicFileWriter> AtomicFileWriter::create(const std::filesystem::path& path, mode_t mode, ModeRule rule) {
    std::string temp;
    ScopedFd fd;
    // A sweep may take the new file between its making and its lock: then
    // another is made.
    for (int attempt = 0; attempt < 3 && !fd.isOpen(); ++attempt) {
        temp = temporarySibling(path);
        // Readable as well, for what the caller reads back of it once it is in place.
        fd.reset(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.isOpen()) return systemError("Could not create " + temp, errno);
        struct stat st{};
        // A file system without locks leaves the new file to the sweep's other checks.
        (void)::flock(fd.get(), LOCK_EX);
        if (::fstat(fd.get(), &st) == 0 && st.st_nlink == 0) fd.reset();
    }
    if (!fd.isOpen()) return Error{"Could not create a new file beside " + path.string(), EAGAIN};
    AtomicFileWriter writer(path, std::move(temp), std::move(fd));
    // The umask may have narrowed the mode; set exactly what was asked.
    if (rule == ModeRule::exact && ::fchmod(writer.fd_.get(), mode) != 0)
        return systemError("Could not set permissions of " + writer.temp_, errno);
    return writer;
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : path_(std::move(other.path_)), temp_(std::exchange(other.temp_, {})), fd_(std::move(other.fd_)), size_(other.size_) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

Status AtomicFileWriter::append(std::string_view data) {
    Status status = writeAll(fd_.get(), data, "Could not write " + temp_);
    if (status) size_ += static_cast<off_t>(data.size());
    return status;
}

Status AtomicFileWriter::copy(int from, off_t offset, size_t length) {
    while (length > 0) {
        // In the kernel where it can; through a buffer where the files' kinds do not allow it.
        ssize_t n = ::copy_file_range(from, &offset, fd_.get(), nullptr, length, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            char buffer[65536];
            n = ::pread(from, buffer, std::min(length, sizeof buffer), offset);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                if (Status written = writeAll(fd_.get(), std::string_view(buffer, size_t(n)), "Could not write " + temp_);
                    !written)
                    return written;
                offset += n;
            }
        }
        if (n < 0) return systemError("Could not copy into " + temp_, errno);
        if (n == 0) return Error{"Could not copy into " + temp_ + ": the source ended early", EIO};
        length -= static_cast<size_t>(n);
        size_ += n;
    }
    return success();
}

Result<ScopedFd> AtomicFileWriter::commit(const std::function<Status()>& beforeRename) {
    if (::fsync(fd_.get()) != 0) return systemError("Could not flush " + temp_, errno);
    if (beforeRename)
        if (Status status = beforeRename(); !status) return status.error();
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return systemError("Could not replace " + path_.string(), errno);
    temp_.clear();
    // The file in place is not locked for anyone else.
    (void)::flock(fd_.get(), LOCK_UN);
    int dir = ::open(path_.parent_path().empty() ? "." : path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::move(fd_);
}

Status writeFileAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode,
                           const std::function<Status()>& beforeRename, ModeRule rule) {
    auto writer = AtomicFileWriter::create(path, mode, rule);
    if (!writer) return writer.error();
    if (Status status = writer->append(data); !status) return status;
    auto committed = writer->commit(beforeRename);
    if (!committed) return committed.error();
    return success();
}

size_t removeStaleTemporaries(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view name)>& ours) {
    ScopedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen()) return 0;
    DIR* listing = ::fdopendir(::dup(dir.get()));
    if (!listing) return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (auto of = temporaryOf(name); of && ours(*of)) stale.emplace_back(name);
    }
    ::closedir(listing);
    size_t removed = 0;
    for (const std::string& name : stale) {
        ScopedFd file(::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held{}, there{};
        // Only a new file no writer holds, still at its name.
        if (!file.isOpen() || ::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid() ||
            ::flock(file.get(), LOCK_EX | LOCK_NB) != 0 ||
            ::fstatat(dir.get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != held.st_dev ||
            there.st_ino != held.st_ino)
            continue;
        if (::unlinkat(dir.get(), name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

size_t removeStaleTemporariesOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return removeStaleTemporaries(file.parent_path(), [&name](std::string_view of) { return of == name; });
}

Status makeDirectories(const std::filesystem::path& path, mode_t mode, ModeRule rule) {
    std::filesystem::path current;
    for (const auto& part : path) {
        current /= part;
        if (current == current.root_path()) continue;
        if (::mkdir(current.c_str(), mode) == 0) {
            if (rule == ModeRule::exact) ::chmod(current.c_str(), mode);  // not narrowed by the umask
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
