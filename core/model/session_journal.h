// SessionJournal: the chats changed since "sessions.json" was written, one
// JSON line each, appended beside it as "sessions.journal" so that a save
// writes what changed rather than the whole history. The first line names
// the sessions.json it follows (its device and inode): after that file is
// replaced, the journal no longer applies, however far its own replacement
// got. Used by SessionPersistence, under its lock.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/base/scoped_fd.h"
#include "core/model/session.h"

namespace quillaro {

class SessionJournal {
public:
    explicit SessionJournal(std::filesystem::path path) : path_(std::move(path)) {}

    // One line: the chat's record as it now stands, or that it was removed.
    static std::string changedLine(const Session& session);
    static std::string removedLine(const SessionKey& key);

    struct Replay {
        size_t unread = 0;  // lines that could not be read
        // The bytes of the journal's whole lines, when it follows the file.
        std::optional<uint64_t> wholeBytes;
    };
    // Brings `sessions`, read from the file `base` describes, up to date
    // with the journal that follows that file. A line cut short by the end
    // (a write stopped midway) is not read, nor counted as unreadable.
    Replay replay(std::vector<Session>& sessions, const struct stat& base, uint64_t maxBytes) const;

    // Starts an empty journal after the file `base` describes.
    Status start(const struct stat& base);
    // Goes on with the journal as replay() found it, after its whole lines.
    Status resume(uint64_t wholeBytes);
    // Appends `lines` and flushes them; after a failure the journal is
    // closed until the next start.
    Status append(std::string_view lines);
    // Closes the journal and removes its file.
    void remove();

    bool isOpen() const { return fd_.isOpen(); }
    // The bytes of the open journal.
    uint64_t size() const { return size_; }

private:
    const std::filesystem::path path_;
    ScopedFd fd_;
    uint64_t size_ = 0;
};

}  // namespace quillaro
