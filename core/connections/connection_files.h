// The careful file work behind connecting: reading another program's
// settings file only when it is safe to rewrite, writing it atomically
// through symbolic links with its permissions kept and only over the version
// that was read, keeping timestamped backups, and installing the helper copy
// that the hook entries run.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <mutex>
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
    // No agent's settings file comes near this; a larger one is not read.
    static constexpr off_t kMaxSettingsBytes = off_t(16) << 20;
    // Why a file of more than kMaxSettingsBytes was not read.
    static std::string tooLargeReason();

    // The quillaro-hook beside the running program's executable, when there is one.
    static std::optional<std::filesystem::path> helperBesideExecutable();

    ConnectionFiles(QuillaroPaths paths, std::optional<std::filesystem::path> bundledHelper, const Clock& clock)
        : paths_(std::move(paths)), bundledHelper_(std::move(bundledHelper)), clock_(clock) {}

    // What was read of a settings file, to tell whether it changed since.
    struct Snapshot {
        bool exists = false;
        std::string bytes;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified{};
        mode_t mode = 0;
        uid_t owner = 0;

        // The same file with the same contents, as far as anyone can tell.
        bool sameFileAs(const Snapshot& other) const;
    };

    // The file at the link target of `path`; a missing one is a snapshot
    // that does not exist. A file that cannot be read, or is larger than
    // kMaxSettingsBytes, fails with ConnectionError::unreadable naming
    // `path`. Reads of one ConnectionFiles take turns, so that a large file
    // is never held twice at once.
    Result<Snapshot> read(const std::filesystem::path& path) const;

    // The document of a snapshot; absent for a missing file or one holding
    // only spaces, tabs and line breaks. Bytes that are not UTF-8 or not JSON
    // fail with ConnectionError::unreadable naming `path`.
    static Result<std::optional<JSONValue>> document(const Snapshot& read, const std::filesystem::path& path);

    // read() then document().
    Result<std::optional<JSONValue>> readDocument(const std::filesystem::path& path) const;

    // Whether the file we read may be rewritten: not when it is another
    // user's or read-only (judged by its permissions, which also holds for
    // root, who could write it anyway). Fails with writeFailed naming `path`.
    static Status checkWritable(const Snapshot& read, const std::filesystem::path& path);

    // Writes `text` atomically at the link target of `path` (the new file is
    // made in the target's folder, with any missing folders), keeping the
    // permissions of the file that was read. Just before the new file takes
    // the old one's place the old one is compared with `expected`; when it
    // changed in between, nothing is written and the error has the code
    // ConnectionError::kChangedWhileWriting.
    Status write(const std::string& text, const std::filesystem::path& path, const Snapshot& expected) const;

    // Deletes the file at the link target of `path` (never the link) when it
    // is still as `expected`, else fails as write() does.
    Status remove(const std::filesystem::path& path, const Snapshot& expected) const;

    // Tests stand in for another program here: it runs just before the
    // comparison that precedes every replacement or deletion.
    std::function<void()> beforeReplacing;

    // Copies the change's old text into the agent's backup folder (0600, never
    // over an earlier backup) and keeps the newest kMaxBackups. Absent when
    // there was no old file.
    Result<std::optional<std::filesystem::path>> backUp(const ConfigChange& change) const;

    // Makes sure the helper copy in the state folder is the bundled helper.
    Status installHelperIfNeeded() const;

    const QuillaroPaths& paths() const { return paths_; }

private:
    // Runs beforeReplacing, then compares the file at `path` with `expected`.
    Status unchangedSince(const Snapshot& expected, const std::filesystem::path& path) const;

    QuillaroPaths paths_;
    std::optional<std::filesystem::path> bundledHelper_;
    const Clock& clock_;
    mutable std::mutex readTurn_;
};

}  // namespace quillaro
