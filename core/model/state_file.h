// StateFile: one of the system's own files in the state folder ("sessions.json",
// "settings.json", "activity.jsonl"). Written whole and atomically, 0600, in a
// folder created 0700. A file that was read with something unreadable in it is
// kept beside it before the first write replaces it, so that a newer
// version's file or a damaged one is never lost to a save. Each copy keeps
// the name it was given, which the user is told: the first is "<name>.bad",
// a later one the first of "<name>.bad.1" and on that is free; none is
// renamed or dropped.
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/file_bytes.h"
#include "core/base/file_io.h"
#include "core/base/result.h"
#include "core/base/scoped_fd.h"

namespace quillaro {

class StateFile {
public:
    explicit StateFile(std::filesystem::path path, uint64_t maxBytes = kMaxBytes)
        : path_(std::move(path)), maxBytes_(maxBytes) {}
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    // More than the system ever writes to one of its files: only this much
    // of a larger file is read, and the file counts as damaged. (Tests may
    // set a smaller limit.)
    static constexpr uint64_t kMaxBytes = uint64_t(256) << 20;
    const std::filesystem::path& path() const { return path_; }
    // The name of the damaged copy `number`: "<name>.bad" for 0.
    std::filesystem::path damagedCopyPath(int number = 0) const;

    uint64_t maxBytes() const { return maxBytes_; }

    // The whole file (its first maxBytes()); absent when there is none. A
    // file that exists but cannot be read is an error (and counts as damaged).
    // `status`, when given, receives the file's status as it was read, and
    // `opened` the file read, still open.
    Result<std::optional<FileBytes>> read(struct stat* status = nullptr, ScopedFd* opened = nullptr);
    // The file opened for reading in pieces, as read() finds it; a reader
    // reads no more than maxBytes() of it. `status`, when given, receives
    // the file's status.
    Result<std::optional<ScopedFd>> open(struct stat* status = nullptr);

    // Something in the file could not be read: keep it aside before replacing it.
    void markDamaged();
    // Keeps a damaged file aside now rather than at the first write, for
    // the user to be told where it is: the copy's path, absent when the
    // file was not damaged or could not be kept (the first write tries again).
    std::optional<std::filesystem::path> keepDamagedCopyNow();
    // Before the path is replaced or removed: keeps the file there aside now
    // (as a damaged one is kept), unless there is none or it holds no byte
    // that `known` (the file this system last wrote or read there, open;
    // -1 for none) does not hold at the same place: an older copy of it.
    // The copy's path, absent when nothing was kept.
    std::optional<std::filesystem::path> keepAsideUnlessPartOf(int known);

    // Replaces the file with `data`. Failures go to the system log and leave
    // the file as it was; a damaged file that cannot be kept aside is not replaced.
    Status write(std::string_view data);
    // The same for a file written in parts by `fill`; the new file stays
    // open for reading back what was written.
    Result<ScopedFd> write(const std::function<Status(AtomicFileWriter&)>& fill);
    // Removes the file, a damaged one kept aside first (and left in place
    // when it cannot be).
    Status remove();

private:
    // Keeps the file aside under the first name free; `kept` receives that
    // name, and stays empty when there was nothing left to keep.
    Status keepDamagedCopy(std::filesystem::path& kept);
    // Keeps the file aside now, damaged or not: the copy's path. Under the lock.
    std::optional<std::filesystem::path> keepCopyNow();
    // Before the file is replaced or removed; under the lock.
    Status keepAsideIfDamaged();

    const std::filesystem::path path_;
    const uint64_t maxBytes_;
    std::mutex mutex_;  // one writer at a time; guards damaged_
    bool damaged_ = false;
};

}  // namespace quillaro
