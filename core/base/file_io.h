// Reading and writing the system's own files: whole-file reads, atomic writes
// with a mode from creation, and owner-only folders.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/file_bytes.h"
#include "core/base/result.h"
#include "core/base/scoped_fd.h"

namespace quillaro {

// Opens a regular file for reading. Anything else at the path (a pipe, a
// device, a folder) is an Error with code EINVAL, never waited on; ENOENT
// when missing. `status`, when given, receives the file's status.
Result<ScopedFd> openRegularFile(const std::filesystem::path& path, struct stat* status = nullptr);

// `path` with symbolic links of its last component followed to the file
// they name (which may not exist yet).
std::filesystem::path resolvingLinks(const std::filesystem::path& path);

// Reads a whole regular file. Anything else at the path (a pipe, a device, a
// folder) is an Error with code EINVAL, never waited on; ENOENT when missing.
Result<std::string> readFile(const std::filesystem::path& path);

// Reads a regular file of at most `maxBytes` as readFile does, else an Error
// with code EFBIG: for a file that someone else may have placed.
Result<std::string> readSmallFile(const std::filesystem::path& path, size_t maxBytes);

// Reads a whole regular file as readFile does, into memory that may be
// backed by huge pages: for the system's own large files.
Result<FileBytes> readFileBytes(const std::filesystem::path& path);
// The first `maxBytes` bytes (all of them when fewer) of the regular file
// open at `fd`, read from where it stands, as readFileBytes reads; `status`
// is the file's as openRegularFile found it, `path` names it in errors.
Result<FileBytes> readFileStart(int fd, const struct stat& status, size_t maxBytes, const std::filesystem::path& path);

// How a new file or folder gets its permissions: exactly the mode asked for
// (the system's private files, and a file that takes an old one's place with
// its mode), or that mode narrowed by the user's umask, as any program's new
// file is (what the user reads or runs alongside their own files).
enum class ModeRule { exact, umask };

// A new file beside `path`, written in parts and then put in its place: as
// writeFileAtomically writes, for a file too large to make whole in memory
// first. The new file is removed unless it is committed. It is named after
// the file it replaces, "<name>.tmp-" and 16 hex digits, and locked (flock)
// while it is written, so that removeStaleTemporaries tells one that a kill
// left from one being written.
class AtomicFileWriter {
public:
    // The new file, created with `mode` by `rule`, never following a link.
    static Result<AtomicFileWriter> create(const std::filesystem::path& path, mode_t mode,
                                           ModeRule rule = ModeRule::exact);
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
    ~AtomicFileWriter();

    Status append(std::string_view data);
    // Appends `length` bytes of the file `from` at `offset`.
    Status copy(int from, off_t offset, size_t length);
    // The bytes appended so far.
    off_t size() const { return size_; }
    // The new file, open for reading back what was appended.
    int fd() const { return fd_.get(); }
    // Flushes the new file and renames it over the path; a failure of
    // `beforeRename`, asked last, removes it and is returned. The file stays
    // open for reading what was written.
    Result<ScopedFd> commit(const std::function<Status()>& beforeRename = {});

private:
    AtomicFileWriter(std::filesystem::path path, std::string temp, ScopedFd fd)
        : path_(std::move(path)), temp_(std::move(temp)), fd_(std::move(fd)) {}

    std::filesystem::path path_;
    std::string temp_;  // removed on destruction unless empty
    ScopedFd fd_;
    off_t size_ = 0;
};

// Writes `data` to a new file beside `path` (created with `mode` by `rule`,
// never following a link), fsyncs it, then renames it over `path`. A failure
// of `beforeRename`, asked last, removes the new file and is returned.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode,
                           const std::function<Status()>& beforeRename = {}, ModeRule rule = ModeRule::exact);

// Removes the new files that atomic writes into `folder` left when their
// process was killed: those named as AtomicFileWriter names them, after a
// name for which `ours` holds, that are regular files of this user and that
// no writer holds locked. Nothing else is touched. How many were removed.
size_t removeStaleTemporaries(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view name)>& ours);
// The same for the new files of `file` alone, beside it.
size_t removeStaleTemporariesOf(const std::filesystem::path& file);

// Creates `path` and any missing parents with `mode` by `rule`. An existing
// folder is no error and keeps its permissions.
Status makeDirectories(const std::filesystem::path& path, mode_t mode, ModeRule rule = ModeRule::exact);

// Whether `path` names a regular file this process may run.
bool isExecutableFile(const std::filesystem::path& path);

}  // namespace quillaro
