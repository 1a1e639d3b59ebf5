// StuckFiles: the agents' files whose read was found stuck (a transcript on
// a hung network mount), remembered in the state folder across restarts, so
// that a new start does not read such a file again and stick once more. A
// file is the one that stuck while its path, device, inode, size and time of
// change are the same: a file changed or replaced since is read again, and
// so is one the user asks to have read again.
// Thread-safe: called on the hook threads, the reads' threads and the work queue.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/model/state_file.h"

namespace quillaro {

class StuckFiles {
public:
    // A file as stat() found it.
    struct Identity {
        std::string path;
        int64_t device = 0;
        int64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedSeconds = 0;  // since 1970
        int64_t modifiedNanoseconds = 0;

        // The file at `path` now; absent when there is none (or it cannot be looked at).
        static std::optional<Identity> at(const std::string& path);
        bool operator==(const Identity&) const = default;
    };

    // Reads what `file` remembers; a file that cannot be read remembers nothing.
    explicit StuckFiles(std::filesystem::path file);

    // Whether a file is remembered at `path`.
    bool remembers(const std::string& path) const;
    // Whether `seen` is the very file remembered at its path. One remembered
    // there that is no longer the same (`seen` absent: none is there now) is forgotten.
    bool isStuck(const std::string& path, const std::optional<Identity>& seen);
    // Remembers `file` as stuck, in the place of any other at its path.
    void remember(const Identity& file);
    // Forgets the file at `path`.
    void forget(const std::string& path);

private:
    // Writes the list; under the lock. A failure is logged by the file, and the next change tries again.
    void save();

    mutable std::mutex mutex_;
    StateFile file_;
    std::vector<Identity> files_;
};

}  // namespace quillaro
