// Reading and writing the system's own files: whole-file reads, atomic writes
// with a mode from creation, and owner-only folders.
#pragma once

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
// when missing.
Result<ScopedFd> openRegularFile(const std::filesystem::path& path);

// Reads a whole regular file. Anything else at the path (a pipe, a device, a
// folder) is an Error with code EINVAL, never waited on; ENOENT when missing.
Result<std::string> readFile(const std::filesystem::path& path);

// Reads a regular file of at most `maxBytes` as readFile does, else an Error
// with code EFBIG: for a file that someone else may have placed.
Result<std::string> readSmallFile(const std::filesystem::path& path, size_t maxBytes);

// Reads a whole regular file as readFile does, into memory that may be
// backed by huge pages: for the system's own large files.
Result<FileBytes> readFileBytes(const std::filesystem::path& path);

// Writes `data` to a new file beside `path` (created 0600-style with `mode`,
// never following a link), fsyncs it, then renames it over `path`. A failure
// of `beforeRename`, asked last, removes the new file and is returned.
Status writeFileAtomically(const std::filesystem::path& path, std::string_view data, mode_t mode,
                           const std::function<Status()>& beforeRename = {});

// Creates `path` and any missing parents with `mode`. An existing folder is
// no error and keeps its permissions.
Status makeDirectories(const std::filesystem::path& path, mode_t mode);

// Whether `path` names a regular file this process may run.
bool isExecutableFile(const std::filesystem::path& path);

}  // namespace quillaro
