// The careful file work behind connecting: reading another program's
// settings file only when it is safe to rewrite, writing it atomically
// through symbolic links with its permissions kept, keeping timestamped
// backups, and installing the helper copy that the hook entries run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/base/result.h"
#include "core/connections/config_change.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

class ConnectionFiles {
public:
    // Backups kept per agent.
    static constexpr size_t kMaxBackups = 20;

    // The quillaro-hook beside the running program's executable, when there is one.
    static std::optional<std::filesystem::path> helperBesideExecutable();

    // `path` with symbolic links of its last component followed to the file
    // they name (which may not exist yet).
    static std::filesystem::path resolvingLinks(const std::filesystem::path& path);

    ConnectionFiles(QuillaroPaths paths, std::optional<std::filesystem::path> bundledHelper, const Clock& clock)
        : paths_(std::move(paths)), bundledHelper_(std::move(bundledHelper)), clock_(clock) {}

    // The parsed document; absent for a missing file or one holding only
    // spaces, tabs and line breaks. A file that cannot be read, is not UTF-8
    // or is not JSON fails with ConnectionError::unreadable naming `path`.
    Result<std::optional<JSONValue>> readDocument(const std::filesystem::path& path) const;

    // The file's raw text, empty when it cannot be read.
    static std::string readText(const std::filesystem::path& path);

    // Writes `text` atomically at the link target of `path`, creating missing
    // folders and keeping an existing file's permissions.
    Status write(const std::string& text, const std::filesystem::path& path) const;

    // Copies the change's old text into the agent's backup folder (0600, never
    // over an earlier backup) and keeps the newest kMaxBackups. Absent when
    // there was no old file.
    Result<std::optional<std::filesystem::path>> backUp(const ConfigChange& change) const;

    // Makes sure the helper copy in the state folder is the bundled helper.
    Status installHelperIfNeeded() const;

    const QuillaroPaths& paths() const { return paths_; }

private:
    QuillaroPaths paths_;
    std::optional<std::filesystem::path> bundledHelper_;
    const Clock& clock_;
};

// Whether `path` names a regular file this process may run.
bool isExecutableFile(const std::filesystem::path& path);

}  // namespace quillaro
