#include "core/model/state_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "core/base/file_io.h"
#include "core/base/system_log.h"

namespace quillaro {

namespace {

Error tooLarge(const std::filesystem::path& path) {
    return Error{path.filename().string() + " is larger than " + std::to_string(StateFile::kMaxBytes >> 20) +
                     " MiB, more than Quillaro ever writes, so it was not read",
                 EFBIG};
}

}  // namespace

Result<std::optional<FileBytes>> StateFile::read() {
    // Measured first, so that a file too large is never read.
    auto opened = open();
    if (!opened) return opened.error();
    if (!*opened) return std::optional<FileBytes>();
    auto data = readFileBytes(path_);
    if (data) return std::optional<FileBytes>(std::move(*data));
    if (data.error().code == ENOENT) return std::optional<FileBytes>();
    markDamaged();
    return data.error();
}

Result<std::optional<ScopedFd>> StateFile::open() {
    struct stat st{};
    auto opened = openRegularFile(path_, &st);
    if (opened && static_cast<uint64_t>(st.st_size) <= kMaxBytes) return std::optional<ScopedFd>(std::move(*opened));
    if (!opened && opened.error().code == ENOENT) return std::optional<ScopedFd>();
    markDamaged();
    return opened ? tooLarge(path_) : opened.error();
}

void StateFile::markDamaged() {
    std::lock_guard lock(mutex_);
    damaged_ = true;
}

Status StateFile::keepDamagedCopy() {
    auto data = readSmallFile(path_, kMaxBytes);
    if (data) return writeFileAtomically(damagedCopyPath(), *data, 0600);
    if (data.error().code == ENOENT) return success();  // nothing left to keep
    // Unreadable to us, or too large to copy: move it aside whole rather than replace it.
    if (std::rename(path_.c_str(), damagedCopyPath().c_str()) != 0)
        return systemError("Could not keep " + path_.string() + " aside", errno);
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
        if (damaged_) {
            if (Status kept = keepDamagedCopy(); !kept) return kept.error();
            damaged_ = false;
        }
        auto file = AtomicFileWriter::create(path_, 0600);
        if (!file) return file.error();
        if (Status filled = fill(*file); !filled) return filled.error();
        return file->commit();
    }();
    if (!written) logToSystem("could not save " + path_.filename().string() + ": " + written.error().message);
    return written;
}

}  // namespace quillaro
