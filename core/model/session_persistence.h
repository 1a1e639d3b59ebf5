// SessionPersistence: keeps the chats between runs in "sessions.json", one
// compact JSON array of session records, dates as seconds since 1970.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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
    // record saved before is written from the text kept of it, so that a
    // save costs the chats that changed, not the whole history.
    void saveRecords(const std::vector<std::shared_ptr<const Session>>& records);

private:
    StateFile file_;
    std::mutex writtenMutex_;  // one save of records at a time; guards written_
    // The text of each record of the last save, by the record.
    std::unordered_map<const Session*, std::pair<std::shared_ptr<const Session>, std::string>> written_;
};

}  // namespace quillaro
