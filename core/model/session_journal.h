// SessionJournal: the chats changed since "sessions.json" was written, one
// JSON line each, appended beside it as "sessions.journal" so that a save
// writes what changed rather than the whole history, while the service
// runs; a clean stop folds it into the file and removes it.
//
// A journal names the sessions.json it follows by that file's content (its
// length and the XXH64 hash of its bytes), which a copy, a restore and
// another mount keep: in its first lines, and again in a line added just
// before a new sessions.json takes the old one's place. It is read onto a
// file only from the last line naming that file on, so that after a kill
// between the new file and the new journal the old journal's lines (all in
// the new file) are not read again, and no journal brings back what a newer
// file changed. A journal that follows no file there, or holds a line this
// version cannot read, is kept aside as a damaged sessions.json is
// (StateFile: "sessions.journal.bad"), never dropped unread nor written
// over.
//
// Older builds named the file by its device and inode, on the first line
// alone. A journal of theirs (none of its lines naming content) is followed
// by that rule, and then folded into the file at the first save; every
// journal still begins with that line, so that an older build finds the
// journal of this one after a crash.
//
// Another program may remove the journal or put a file in its place (a
// folder kept in step with another machine's, a restore) while the service
// runs: appending to the journal it has open would then add to a file no
// start reads. Each use looks first whether the journal it knows is still
// the one at its path. What another program put there is kept aside, as a
// damaged journal is, before it is replaced or removed, unless it holds
// nothing the journal did not (an older copy of it). Used by
// SessionPersistence, under its lock.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/base/scoped_fd.h"
#include "core/model/session.h"
#include "core/model/state_file.h"

namespace quillaro {

class SessionJournal {
public:
    SessionJournal(std::filesystem::path path, uint64_t maxBytes) : file_(std::move(path), maxBytes) {}

    // What a journal names the sessions.json it follows by.
    struct Base {
        uint64_t bytes = 0;
        uint64_t hash = 0;  // XXH64 of the bytes
        bool operator==(const Base&) const = default;
    };
    // The first `bytes` bytes of the open file `fd`, read from its start;
    // absent when they cannot all be read.
    static std::optional<Base> baseOf(int fd, uint64_t bytes);

    // One line: the chat's record as it now stands, or that it was removed.
    static std::string changedLine(const Session& session);
    static std::string removedLine(const SessionKey& key);

    // The sessions.json a journal is read against: open for reading, with
    // its status; fd -1 where there is none.
    struct File {
        int fd = -1;
        struct stat status {};
    };
    struct Replay {
        // The bytes of the journal's whole lines, when it follows the file.
        std::optional<uint64_t> wholeBytes;
        // It names the file by content, as this version does: saves may go
        // on adding to it.
        bool current = false;
        size_t changes = 0;  // lines read onto the file
        size_t unread = 0;   // lines that could not be read, or that follow no file there
    };
    // Brings `sessions`, read from `file`, up to date with the journal that
    // follows it. A line cut short by the end (a write stopped midway) is
    // not read, nor counted as unread. A journal with unread lines is
    // damaged: kept aside before it is replaced or removed.
    Replay replay(std::vector<Session>& sessions, const File& file);

    // Whether the journal that replay() read, or start() or resume() began,
    // is still the file at its path; true when there was none. False once
    // another program removed it or put another file there: the journal is
    // then closed, for the caller to write its chats whole and start another.
    bool stillInPlace();
    // The file that another program had put in the journal's place, kept
    // aside since last asked, for the user to be told where it is.
    std::optional<std::filesystem::path> takeKeptAside() { return std::exchange(keptAside_, std::nullopt); }

    // Starts an empty journal after the file `base` and `status` describe.
    Status start(const Base& base, const struct stat& status);
    // Goes on with the journal as replay() found it, after its whole lines.
    Status resume(uint64_t wholeBytes);
    // Appends `lines` and flushes them; after a failure the journal is
    // closed until the next start.
    Status append(std::string_view lines);
    // Adds the line naming the file `base` describes as holding every change
    // so far: written before that file replaces the one the journal follows.
    Status markFollowed(const Base& base);
    // Closes the journal and removes its file.
    Status remove();

    // A damaged journal kept aside now (StateFile::keepDamagedCopyNow).
    std::optional<std::filesystem::path> keepDamagedCopyNow() { return file_.keepDamagedCopyNow(); }

    // Saves may add to it.
    bool isOpen() const { return appending_; }
    // The bytes of the open journal.
    uint64_t size() const { return size_; }

private:
    // Whether `fd` is the file at the path.
    bool isAtPath(int fd) const;
    // Before the path is replaced or removed: a file there that is not the
    // journal known is kept aside, unless it holds nothing the displaced
    // journal did not.
    void settlePath();

    StateFile file_;
    // The journal file read, started or resumed last, open (for reading
    // only, once read); closed when there is none.
    ScopedFd fd_;
    bool appending_ = false;  // started or resumed, and no write failed since
    uint64_t size_ = 0;
    // The journal found displaced, open until the path is settled.
    ScopedFd displaced_;
    std::optional<std::filesystem::path> keptAside_;
};

}  // namespace quillaro
