// SessionPersistence: keeps the chats between runs in "sessions.json", one
// compact JSON array of session records, dates as seconds since 1970.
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
#include "core/model/state_file.h"

namespace quillaro {

class SessionPersistence {
public:
    explicit SessionPersistence(std::filesystem::path url) : file_(std::move(url)) {}

    const std::filesystem::path& url() const { return file_.path(); }

    // The chats in the file, in file order; never fails. A record that
    // cannot be read (from a newer version, or in a damaged stretch of a file
    // cut short or written over) is skipped and every whole record around it
    // is kept; the file is then kept as "sessions.json.bad" before the next
    // save replaces it.
    std::vector<Session> load();

    // Replaces the file with `sessions`, in the order given; failures go to
    // the system log and leave the previous file in place.
    void save(const std::vector<Session>& sessions);
    // The same for the store's shared records, which a change replaces: a
    // record saved before is copied from the file saved last, so that a save
    // costs the chats that changed, and no text of the others is held.
    void saveRecords(const std::vector<std::shared_ptr<const Session>>& records);

private:
    // Where a record's text lies in the file saved last.
    struct Span {
        std::shared_ptr<const Session> record;
        off_t offset = 0;
        size_t length = 0;
    };
    using Spans = std::unordered_map<const Session*, Span>;

    // Writes `records` as the file, copying those in `reused` from the last
    // file; the spans of the new file, or absent when it was not written.
    std::optional<Spans> write(const std::vector<std::shared_ptr<const Session>>& records, const Spans& reused);
    // Whether the last file still holds what was written to it: nothing
    // wrote into it since (a file put in its place does not matter).
    bool lastFileUnchanged() const;

    StateFile file_;
    std::mutex writtenMutex_;  // one save at a time; guards what follows
    ScopedFd lastFile_;        // the file saved last, open
    struct stat lastFileStat_ {};
    Spans written_;  // the records saved last and their places in that file
};

}  // namespace quillaro
