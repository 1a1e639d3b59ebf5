/*
 * Holds activity records in a bounded list and brings the file up to date behind it. append adds a
 * record, counts it in unwritten_ and lets one scheduled flush serve many appends. flush takes a
 * snapshot under mutex_ and writes it without that lock: appendToFile adds just the new lines, and
 * when it returns false, writeWhole replaces the file. rewrite_ forces the second way. out_,
 * outStat_ and fileLines_ describe the file as last seen and, once load is done, belong to the
 * holder of writeMutex_, which is taken before mutex_.
 */
#include "core/model/activity_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/base/system_log.h"
#include "core/base/text.h"
#include "core/json/json_coding.h"

namespace quillaro {

JSONValue toJSON(const ActivityRecord& r) {
    return JSONObjectBuilder()
        .add("id", r.id)
        .add("time", r.time)
        .add("agent", r.agent)
        .add("sessionId", r.sessionId)
        .add("project", r.project)
        .add("kind", r.kind)
        .add("text", r.text)
        .add("detail", r.detail)
        .build();
}

// Reads into a local record first, so a value with a missing required field leaves the caller's
// record as it was; project and detail may be absent. The names must match those toJSON writes.
bool fromJSON(const JSONValue& value, ActivityRecord& record) {
    ActivityRecord r;
    JSONObjectReader reader(value);
    reader.required("id", r.id)
        .required("time", r.time)
        .required("agent", r.agent)
        .required("sessionId", r.sessionId)
        .optional("project", r.project)
        .required("kind", r.kind)
        .required("text", r.text)
        .optional("detail", r.detail);
    if (!reader.ok()) return false;
    record = std::move(r);
    return true;
}

ActivityLog::ActivityLog(std::optional<std::filesystem::path> url, size_t capacity, double flushDelaySeconds)
    : file_(url ? std::make_unique<StateFile>(std::move(*url)) : nullptr),
      capacity_(capacity),
      flushDelay_(flushDelaySeconds) {
    if (file_) load();
}

std::optional<std::filesystem::path> ActivityLog::keepDamagedCopyNow() {
    auto kept = file_ ? file_->keepDamagedCopyNow() : std::nullopt;
    if (kept) {
        std::lock_guard lock(mutex_);
        rewrite_ = true;  // a file that could not be read at all gave no reason yet
    }
    return kept;
}

void ActivityLog::load() {
    struct stat read {};
    auto data = file_->read(&read);
    if (!data) logToSystem(data.error().message + "; starting with an empty activity history");
    if (!data || !*data) return;
    const std::string_view text = **data;
    // Line by line, so that one damaged line (bad JSON, not UTF-8, a newer
    // version's kind) costs only itself. A last line without its end was
    // cut short by a write that stopped: not damage, but nothing is
    // appended after it.
    const bool cutShort = !text.empty() && text.back() != '\n';
    size_t skipped = 0, lines = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        const bool ended = end < text.size();
        start = end + 1;
        if (line.empty()) continue;
        ++lines;
        ActivityRecord record;
        auto json = JSONValue::parseData(line);
        // An unended last line that still parses is kept; one that does not is dropped without
        // counting as damage. Either way cutShort asks for a rewrite.
        if (json && fromJSON(*json, record)) records_.push_back(std::move(record));
        else if (ended) ++skipped;
    }
    if (records_.size() > capacity_) records_.erase(records_.begin(), records_.end() - static_cast<ptrdiff_t>(capacity_));
    if (skipped) {
        file_->markDamaged();
        logToSystem("activity.jsonl: skipped " + std::to_string(skipped) + " line(s) that could not be read");
    }
    if (skipped || cutShort || uint64_t(read.st_size) > file_->maxBytes()) {
        rewrite_ = true;
        return;
    }
    // Appended to as read: the same file, not written since.
    ScopedFd out(::open(file_->path().c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat now {};
    // The path may name another file by now, so device, inode and size must equal those of the
    // read. On a mismatch out_ stays closed and the next write is a whole one.
    if (!out.isOpen() || ::fstat(out.get(), &now) != 0 || now.st_dev != read.st_dev || now.st_ino != read.st_ino ||
        now.st_size != read.st_size)
        return;
    out_ = std::move(out);
    outStat_ = now;
    fileLines_ = lines;
}

void ActivityLog::append(ActivityRecord record) {
    record.text.resize(bytePrefix(record.text, byteLimit).size());
    if (record.detail) record.detail = std::string(graphemePrefix(*record.detail, detailLimit, byteLimit));
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
        // Cut back in batches, so the list is not shifted on every append.
        if (records_.size() > capacity_ + trimBatch)
            records_.erase(records_.begin(), records_.end() - static_cast<ptrdiff_t>(capacity_));
        // The cut above can drop records not yet written, so the count is held to the list's size;
        // flush steps back that many from the end and would otherwise start before the beginning.
        unwritten_ = std::min(unwritten_ + 1, records_.size());
        schedule = !std::exchange(flushScheduled_, true);
    }
    if (schedule) queue_.asyncAfter(flushDelay_, [this] { flush(); });
}

void ActivityLog::flush() {
    std::lock_guard writing(writeMutex_);
    std::vector<ActivityRecord> added;
    {
        std::lock_guard lock(mutex_);
        flushScheduled_ = false;
        if (!file_ || (!unwritten_ && !rewrite_)) return;
        if (!rewrite_) added.assign(records_.end() - static_cast<ptrdiff_t>(unwritten_), records_.end());
        unwritten_ = 0;
    }
    if (!added.empty() && appendToFile(added)) return;
    std::vector<ActivityRecord> copy;
    {
        std::lock_guard lock(mutex_);
        // Records may have arrived since the first snapshot. They are in this copy, so unwritten_
        // goes back to zero again; left counted, they would be appended a second time by the next
        // flush.
        copy = records_;
        unwritten_ = 0;
        rewrite_ = false;
    }
    if (writeWhole(copy)) return;
    std::lock_guard lock(mutex_);
    rewrite_ = true;  // tried again at the next flush
}

bool ActivityLog::appendToFile(const std::vector<ActivityRecord>& added) {
    // The file holds at most twice the capacity: past that it starts again from the newest.
    if (!out_.isOpen() || fileLines_ + added.size() > 2 * capacity_) return false;
    // Not where it was (the state folder made again), or written by someone else.
    struct stat now {};
    // Looks at the path and not at out_, since a deleted or replaced file would still look
    // unchanged through the open descriptor.
    if (::stat(file_->path().c_str(), &now) != 0 || now.st_dev != outStat_.st_dev || now.st_ino != outStat_.st_ino ||
        now.st_size != outStat_.st_size)
        return false;
    std::string text;
    for (const ActivityRecord& record : added) {
        text += toJSON(record).written();
        text += '\n';
    }
    if (uint64_t(outStat_.st_size) + text.size() > file_->maxBytes()) return false;
    for (size_t done = 0; done < text.size();) {
        // Writes at the known end plus what is done, so a short write continues where it stopped:
        // at size 500 with 80 bytes done, the next goes to 580.
        const ssize_t n = ::pwrite(out_.get(), text.data() + done, text.size() - done, outStat_.st_size + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            logToSystem("could not append to activity.jsonl: " + std::string(std::strerror(n < 0 ? errno : EIO)));
            // Part of a line may be in the file now. Closing out_ keeps further appends away until
            // writeWhole has replaced the file.
            out_.reset();
            return false;
        }
        done += size_t(n);
    }
    if (::fdatasync(out_.get()) != 0 || ::fstat(out_.get(), &outStat_) != 0) {
        out_.reset();
        return false;
    }
    fileLines_ += added.size();
    return true;
}

bool ActivityLog::writeWhole(const std::vector<ActivityRecord>& records) {
    out_.reset();
    // The list may run up to trimBatch past the capacity: with 1150 records and a capacity of
    // 1000, from is 150 and the oldest 150 stay out.
    const size_t from = records.size() > capacity_ ? records.size() - capacity_ : 0;
    auto written = file_->write([&](AtomicFileWriter& file) {
        // A cleared history becomes a single empty line, which load passes over without counting.
        if (from == records.size()) return file.append("\n");
        for (size_t i = from; i < records.size(); ++i) {
            Status status = file.append(toJSON(records[i]).written() + "\n");
            if (!status) return status;
        }
        return success();
    });
    if (!written) return false;
    if (::fstat(written->get(), &outStat_) == 0) out_ = std::move(*written);
    fileLines_ = records.size() - from;
    return true;
}

std::vector<ActivityRecord> ActivityLog::recent(size_t limit, const std::optional<SessionKey>& session) const {
    std::vector<ActivityRecord> newest;
    std::lock_guard lock(mutex_);
    for (auto it = records_.rbegin(); it != records_.rend() && newest.size() < limit; ++it)
        if (!session || (it->agent == session->agent && it->sessionId == session->id)) newest.push_back(*it);
    return newest;
}

void ActivityLog::clear() {
    {
        std::lock_guard lock(mutex_);
        records_.clear();
        unwritten_ = 0;
    }
    writeAgain();
}

void ActivityLog::writeAgain() {
    {
        std::lock_guard lock(mutex_);
        // Without this flag flush would return early when no record is waiting. The lock must be
        // gone before flush, which locks mutex_ itself.
        rewrite_ = true;
    }
    flush();
}

}  // namespace quillaro
