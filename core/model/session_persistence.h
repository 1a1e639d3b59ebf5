// SessionPersistence: keeps the chats between runs in "sessions.json", one
// compact JSON array of session records, dates as seconds since 1970, and,
// while the service runs, in the journal beside it (SessionJournal): a save
// appends the chats that changed, and the whole file is written again only
// once the journal has grown to half its size, so that what a save writes
// follows what changed. A stop writes the journal into the file and removes
// it: at rest the file alone holds the chats, for any reader.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/scoped_fd.h"
#include "core/model/session.h"
#include "core/model/session_journal.h"
#include "core/model/state_file.h"

namespace quillaro {

class SessionPersistence {
public:
    // Neither file written is ever longer than `maxBytes`, nor more of one read.
    explicit SessionPersistence(std::filesystem::path url, uint64_t maxBytes = StateFile::kMaxBytes)
        : file_(std::move(url), maxBytes),
          journal_(std::filesystem::path(file_.path()).replace_extension(".journal"), maxBytes),
          maxBytes_(maxBytes) {}

    const std::filesystem::path& url() const { return file_.path(); }

    // The chats in the file and its journal, in file order; never fails. A
    // record that cannot be read (from a newer version, or in a damaged
    // stretch of a file cut short, written over or too large) is skipped and
    // every whole record around it is kept; the file is then kept aside
    // (StateFile) before the next save replaces it. So is a journal with a
    // line that cannot be read, or one that follows no file there.
    std::vector<Session> load();

    // The store's records just restored from what load() read, when that
    // was read whole: they count as saved (and the chats the store left out
    // as removed), so that the first save after a start writes what changed
    // since, as any other does.
    void adopt(const std::vector<std::shared_ptr<const Session>>& records);

    // Replaces the file with `sessions`, in the order given, and ends the
    // journal; failures go to the system log and leave the previous file
    // (and journal) in place.
    void save(const std::vector<Session>& sessions);
    // The same for the store's shared records, latest first, which a change
    // replaces: the records that changed since the last save go to the
    // journal. When the file is written whole, a record saved before is
    // copied from the file saved last, and no text of the others is held.
    // Records that would take the file past its limit are left out, the
    // oldest first.
    void saveRecords(const std::vector<std::shared_ptr<const Session>>& records);
    // The same for a stop: the file alone is left holding them, written
    // whole only when the journal holds something it does not.
    void saveAtRest(const std::vector<std::shared_ptr<const Session>>& records);

    // Whether another program removed the file or the journal, put another
    // file in place of either, or wrote into the file, since they were read
    // or written: a
    // kill would then lose what only they held, until a save writes the
    // chats whole again (as saveRecords does on finding it). True once for
    // each such change, so that a save that fails is not asked for again
    // until the files are found in place; false while a save runs, which
    // looks itself. Costs a stat of each.
    bool takeDisplaced();

    // A damaged file, or journal, kept aside now (StateFile::keepDamagedCopyNow).
    std::optional<std::filesystem::path> keepDamagedCopyNow() { return file_.keepDamagedCopyNow(); }
    std::optional<std::filesystem::path> keepDamagedJournalNow() { return journal_.keepDamagedCopyNow(); }
    // A file that another program put in the journal's place, kept aside
    // by a save since last asked (SessionJournal::takeKeptAside).
    std::optional<std::filesystem::path> takeJournalKeptAside() {
        std::lock_guard lock(writtenMutex_);
        return journal_.takeKeptAside();
    }
    // The same for the file: what another program put in its place (a
    // restored copy, another machine's file) or wrote into it is kept aside
    // before a save replaces it, unless it holds nothing the file saved
    // last did not.
    std::optional<std::filesystem::path> takeFileKeptAside() {
        std::lock_guard lock(writtenMutex_);
        return std::exchange(fileKeptAside_, std::nullopt);
    }

private:
    // Where a record's text lies in the file saved last.
    struct Span {
        std::shared_ptr<const Session> record;
        off_t offset = 0;
        size_t length = 0;
    };
    using Spans = std::unordered_map<const Session*, Span>;

    // What follows a file written whole: a new journal, or none (at rest).
    enum class JournalAfter { started, removed };
    // Writes the whole file, then starts a new journal after it or removes
    // it; false when the file was not written.
    bool writeWhole(const std::vector<std::shared_ptr<const Session>>& records, JournalAfter after);
    // Appends what changed since the last save to the journal; false when
    // the whole file is to be written instead.
    bool appendChanges(const std::vector<std::shared_ptr<const Session>>& records);
    // The journal's lines for what changed in `records` since the last
    // save, with the records by chat into `now`.
    std::string changedLines(const std::vector<std::shared_ptr<const Session>>& records,
                             std::unordered_map<SessionKey, std::shared_ptr<const Session>>& now) const;
    // Writes `records` as the file, copying those in `reused` from the last
    // file, and names it in the journal before it takes the old one's
    // place; the spans of the new file, or absent when it was not written.
    std::optional<Spans> write(const std::vector<std::shared_ptr<const Session>>& records, const Spans& reused);
    // The journal that follows the last file, open to add to: as the last
    // save left it or as load() found it. False when there is none.
    bool reopenJournal();
    // Starts a journal after the last file.
    bool startJournal();
    // Whether the last file still holds what was written to it: nothing
    // wrote into it since (a file put in its place does not matter).
    bool lastFileUnchanged() const;
    // Whether the last file is still the file at its path, as written.
    bool lastFileInPlace() const { return lastFileUnchanged() && lastFileAtPath(); }
    // Whether the file at the path is the last file, whatever became of it.
    bool lastFileAtPath() const;
    // Whether another program wrote into the last file since (a `cp` over
    // it): its size or the time of its last write changed.
    bool lastFileWrittenInto() const;
    // Before the file is replaced: what another program put at the path is
    // kept aside (StateFile::keepAsideUnlessPartOf), once.
    void settleFile();

    StateFile file_;
    SessionJournal journal_;
    const uint64_t maxBytes_;
    std::mutex writtenMutex_;  // one save at a time; guards what follows
    ScopedFd lastFile_;        // the file saved last, open
    struct stat lastFileStat_ {};
    std::optional<SessionJournal::Base> lastFileBase_;  // once known
    Spans written_;  // the records in the file saved last and their places there
    // Every chat's record as the file and journal hold it now.
    std::unordered_map<SessionKey, std::shared_ptr<const Session>> saved_;
    // What load() found: whether all of it was read, and the whole lines of
    // a journal that follows the file and may be added to (by this
    // version's rule, when `journalCurrent_`); adopt() then lets the first
    // save go on with the journal.
    bool readWhole_ = false;
    std::vector<SessionKey> loadedKeys_;
    std::optional<uint64_t> journalWholeBytes_;
    bool journalCurrent_ = false;
    bool adopted_ = false;
    // The journal holds changes the file does not.
    bool journalHoldsChanges_ = false;
    // takeDisplaced() told of files not in place, and has not found them in place since.
    bool displacedTold_ = false;
    // load() or a save looked at the path: a file there since that is not
    // the last file is another program's.
    bool pathKnown_ = false;
    // The file last kept aside, as it was: not kept again when a save that
    // follows fails and the next finds it still there.
    struct stat keptStat_ {};
    std::optional<std::filesystem::path> fileKeptAside_;
};

}  // namespace quillaro
