#include "core/model/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/base/file_io.h"
#include "core/base/system_log.h"

namespace quillaro {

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
    if (Status kept = keepDamagedCopy(); !kept) {
        logToSystem("could not keep " + path_.filename().string() + " aside: " + kept.error().message);
        return std::nullopt;
    }
    damaged_ = false;
    std::error_code error;
    if (!std::filesystem::exists(damagedCopyPath(), error)) return std::nullopt;  // nothing was left to keep
    return damagedCopyPath();
}

Status StateFile::keepDamagedCopy() {
    // The copies before move one place on, the oldest dropped; none is written over.
    for (int number = kDamagedCopies - 1; number > 0; --number) {
        if (std::rename(damagedCopyPath(number - 1).c_str(), damagedCopyPath(number).c_str()) != 0 && errno != ENOENT)
            return systemError("Could not keep " + damagedCopyPath(number - 1).string() + " aside", errno);
    }
    // A second name for the file costs no copy, however large; the write
    // that follows takes only the first name.
    const std::string copy = damagedCopyPath().string();
    if (::link(path_.c_str(), copy.c_str()) == 0) {
        // Never through a link to somewhere else.
        if (::fchmodat(AT_FDCWD, copy.c_str(), 0600, AT_SYMLINK_NOFOLLOW) == 0) return success();
        ::unlink(copy.c_str());  // not ours to narrow, or a link: copied below
    } else if (errno == ENOENT) {
        return success();  // nothing left to keep
    }
    auto data = readSmallFile(path_, maxBytes_);
    if (data) return writeFileAtomically(damagedCopyPath(), *data, 0600);
    if (data.error().code == ENOENT) return success();  // nothing left to keep
    // Unreadable to us, or too large to copy: move it aside whole rather than replace it.
    if (std::rename(path_.c_str(), damagedCopyPath().c_str()) != 0)
        return systemError("Could not keep " + path_.string() + " aside", errno);
    return success();
}

Status StateFile::keepAsideIfDamaged() {
    if (!damaged_) return success();
    if (Status kept = keepDamagedCopy(); !kept) return kept;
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
