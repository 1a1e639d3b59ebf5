// ActivityLog: the history of what the agents did, across chats and launches.
// Keeps the newest records in memory and mirrors them to "activity.jsonl"
// (one JSON record per line, oldest first): at most once per flush delay
// while records arrive, the new ones are appended. The whole file is
// written again (atomically) only when it has to be: once it holds twice
// the capacity, then with the newest `capacity` records; after a clear;
// when it was read damaged, cut short or replaced since.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/base/scoped_fd.h"
#include "core/base/serial_queue.h"
#include "core/model/session_key.h"
#include "core/model/state_file.h"
#include "core/model/timeline.h"
#include "core/model/uuid.h"

namespace quillaro {

struct ActivityRecord {
    UUID id;
    Date time = 0;
    AgentKind agent = AgentKind::claude;
    std::string sessionId;
    std::optional<std::string> project;
    TimelineKind kind = TimelineKind::notice;
    std::string text;
    std::optional<std::string> detail;

    bool operator==(const ActivityRecord&) const = default;
};

// {"id", "time", "agent", "sessionId", "project"?, "kind", "text", "detail"?}.
JSONValue toJSON(const ActivityRecord& record);
bool fromJSON(const JSONValue& value, ActivityRecord& record);

class ActivityLog {
public:
    // The longest detail (in grapheme clusters) a record keeps, and the most
    // bytes its detail or text keeps.
    static constexpr size_t detailLimit = 600;
    static constexpr size_t byteLimit = 4 << 10;
    // The list grows this far beyond the capacity before it is cut back.
    static constexpr size_t trimBatch = 200;

    // Loads the file: lines that cannot be read are skipped (and the file is
    // kept as "activity.jsonl.bad" before the next write replaces it), and
    // the newest `capacity` records are kept. Without a url the log lives in
    // memory only.
    ActivityLog(std::optional<std::filesystem::path> url, size_t capacity, double flushDelaySeconds = 2.0);
    ActivityLog(const ActivityLog&) = delete;
    ActivityLog& operator=(const ActivityLog&) = delete;

    // Cheap: changes the list under the lock and at most schedules a write.
    void append(ActivityRecord record);
    // Writes the file now if anything changed; on return the file holds the
    // records as they stood when it was called.
    void flush();
    // Waits until every delayed write scheduled so far has run.
    void waitForDelayedWrites() { queue_.syncAfter(flushDelay_, [] {}); }
    // At most `limit` records, newest first: all of them, or one chat's.
    std::vector<ActivityRecord> recent(size_t limit, const std::optional<SessionKey>& session = std::nullopt) const;
    // Forgets every record and writes the empty file at once. A write that
    // began before can no longer put the old history back.
    void clear();
    // Writes the whole file at once from the records held, as for a file
    // deleted under it.
    void writeAgain();

    // A damaged file kept aside now (StateFile::keepDamagedCopyNow); the
    // next flush writes the records read from it, whole.
    std::optional<std::filesystem::path> keepDamagedCopyNow();

private:
    void load();
    // Appends `added` to the file as last read or written; false when the
    // file is to be written whole instead. Under writeMutex_.
    bool appendToFile(const std::vector<ActivityRecord>& added);
    // Writes the newest `capacity` of `records` as the whole file. Under writeMutex_.
    bool writeWhole(const std::vector<ActivityRecord>& records);

    const std::unique_ptr<StateFile> file_;
    const size_t capacity_;
    const double flushDelay_;
    // One writer at a time, holding this from its snapshot to the end of its
    // write: snapshots reach the file in the order they were taken, and a
    // flush that returns leaves the file current. Taken before mutex_.
    std::mutex writeMutex_;
    // The file as last read or written, open for appending (closed when it
    // is to be written whole), its size and its lines. Under writeMutex_.
    ScopedFd out_;
    struct stat outStat_ {};
    size_t fileLines_ = 0;
    mutable std::mutex mutex_;  // guards the four fields below
    std::vector<ActivityRecord> records_;  // oldest first
    size_t unwritten_ = 0;  // the newest records not in the file yet
    bool rewrite_ = false;  // the file is to be written whole
    bool flushScheduled_ = false;
    // Last, so that it stops (dropping a pending delayed write) before the rest goes.
    SerialQueue queue_{"quillaro.activity"};
};

}  // namespace quillaro
