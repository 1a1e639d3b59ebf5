#include "core/model/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/base/file_io.h"
#include "core/base/system_log.h"

namespace quillaro {
namespace {

// Whether the file `copy` holds no byte that the file `original` does not
// hold at the same place: an older copy of it, or all of it.
bool holdsPartOf(int copy, int original) {
    struct stat copyStatus {}, originalStatus {};
    if (::fstat(copy, &copyStatus) != 0 || ::fstat(original, &originalStatus) != 0 ||
        copyStatus.st_size > originalStatus.st_size)
        return false;
    const size_t piece = size_t(std::min<off_t>(off_t(1) << 20, copyStatus.st_size));
    const auto room = std::make_unique_for_overwrite<char[]>(2 * piece);
    for (off_t done = 0; done < copyStatus.st_size;) {
        const size_t want = size_t(std::min<off_t>(off_t(piece), copyStatus.st_size - done));
        const ssize_t n = ::pread(copy, room.get(), want, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t same = 0; same < n;) {
            const ssize_t m = ::pread(original, room.get() + piece + same, size_t(n - same), done + same);
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return false;
            same += m;
        }
        if (std::memcmp(room.get(), room.get() + piece, size_t(n)) != 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

Result<std::optional<FileBytes>> StateFile::read(struct stat* status, ScopedFd* opened) {
    struct stat st{};
    auto file = open(&st);
    if (!file) return file.error();
    if (!*file) return std::optional<FileBytes>();
    if (status) *status = st;
    auto data = readFileStart((*file)->get(), st, maxBytes_, path_);
    if (!data) {
        markDamaged();
        return data.error();
    }
    if (opened) *opened = std::move(**file);
    return std::optional<FileBytes>(std::move(*data));
}

Result<std::optional<ScopedFd>> StateFile::open(struct stat* status) {
    struct stat st{};
    auto opened = openRegularFile(path_, &st);
    if (!opened && opened.error().code == ENOENT) return std::optional<ScopedFd>();
    if (!opened) {
        markDamaged();
        return opened.error();
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes_) {
        markDamaged();
        logToSystem(path_.filename().string() + " is larger than " + std::to_string(maxBytes_) +
                    " bytes, more than Quillaro ever writes: only its start is read");
    }
    if (status) *status = st;
    return std::optional<ScopedFd>(std::move(*opened));
}

std::filesystem::path StateFile::damagedCopyPath(int number) const {
    return path_.string() + ".bad" + (number > 0 ? "." + std::to_string(number) : "");
}

void StateFile::markDamaged() {
    std::lock_guard lock(mutex_);
    damaged_ = true;
}

std::optional<std::filesystem::path> StateFile::keepDamagedCopyNow() {
    std::lock_guard lock(mutex_);
    if (!damaged_) return std::nullopt;
    return keepCopyNow();
}

std::optional<std::filesystem::path> StateFile::keepAsideUnlessPartOf(int known) {
    std::lock_guard lock(mutex_);
    auto there = openRegularFile(path_);
    if (!there && there.error().code == ENOENT) return std::nullopt;
    if (there && known >= 0 && holdsPartOf(there->get(), known)) return std::nullopt;
    damaged_ = true;
    return keepCopyNow();
}

std::optional<std::filesystem::path> StateFile::keepCopyNow() {
    std::filesystem::path kept;
    if (Status status = keepDamagedCopy(kept); !status) {
        logToSystem("could not keep " + path_.filename().string() + " aside: " + status.error().message);
        return std::nullopt;
    }
    damaged_ = false;
    if (kept.empty()) return std::nullopt;  // nothing was left to keep
    return kept;
}

Status StateFile::keepDamagedCopy(std::filesystem::path& kept) {
    // The first name free: a copy the user was told of stays where it is.
    int number = 0;
    struct stat taken {};
    while (::lstat(damagedCopyPath(number).c_str(), &taken) == 0) ++number;
    const std::filesystem::path copy = damagedCopyPath(number);
    // A second name for the file costs no copy, however large; the write
    // that follows takes only the first name.
    if (::link(path_.c_str(), copy.c_str()) == 0) {
        // Never through a link to somewhere else.
        if (::fchmodat(AT_FDCWD, copy.c_str(), 0600, AT_SYMLINK_NOFOLLOW) == 0) {
            kept = copy;
            return success();
        }
        ::unlink(copy.c_str());  // not ours to narrow, or a link: copied below
    } else if (errno == ENOENT) {
        return success();  // nothing left to keep
    }
    auto data = readSmallFile(path_, maxBytes_);
    if (data) {
        if (Status written = writeFileAtomically(copy, *data, 0600); !written) return written;
        kept = copy;
        return success();
    }
    if (data.error().code == ENOENT) return success();  // nothing left to keep
    // Unreadable to us (a loop of links), or too large to copy: move it
    // aside whole rather than replace it.
    if (std::rename(path_.c_str(), copy.c_str()) != 0)
        return systemError("Could not keep " + path_.string() + " aside", errno);
    kept = copy;
    return success();
}

Status StateFile::keepAsideIfDamaged() {
    if (!damaged_) return success();
    std::filesystem::path copy;
    if (Status kept = keepDamagedCopy(copy); !kept) return kept;
    if (!copy.empty()) logToSystem("kept " + path_.filename().string() + " aside as " + copy.filename().string());
    damaged_ = false;
    return success();
}

Status StateFile::remove() {
    std::lock_guard lock(mutex_);
    if (Status kept = keepAsideIfDamaged(); !kept) return kept;
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return systemError("Could not remove " + path_.string(), errno);
    return success();
}

Status StateFile::write(std::string_view data) {
    auto written = write([data](AtomicFileWriter& file) { return file.append(data); });
    if (!written) return written.error();
    return success();
}

Result<ScopedFd> StateFile::write(const std::function<Status(AtomicFileWriter&)>& fill) {
    std::lock_guard lock(mutex_);
    Result<ScopedFd> written = [&]() -> Result<ScopedFd> {
        if (Status made = makeDirectories(path_.parent_path(), 0700); !made) return made.error();
        if (Status kept = keepAsideIfDamaged(); !kept) return kept.error();
        // A file the user linked in (from their dotfiles) is written where it
        // lies, so that the link stays and the change reaches it.
        auto file = AtomicFileWriter::create(resolvingLinks(path_), 0600);
        if (!file) return file.error();
        if (Status filled = fill(*file); !filled) return filled.error();
        return file->commit();
    }();
    if (!written) logToSystem("could not save " + path_.filename().string() + ": " + written.error().message);
    return written;
}

}  // namespace quillaro
