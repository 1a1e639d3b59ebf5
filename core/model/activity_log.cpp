#include "core/model/activity_log.h"

#include <algorithm>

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
    if (!file_) return;
    auto data = file_->read();
    if (!data) logToSystem(data.error().message + "; starting with an empty activity history");
    if (!data || !*data) return;
    const std::string_view text = **data;
    // Line by line, so that one damaged line (bad JSON, not UTF-8, a newer
    // version's kind) costs only itself.
    size_t skipped = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        ActivityRecord record;
        auto json = JSONValue::parseData(line);
        if (json && fromJSON(*json, record)) records_.push_back(std::move(record));
        else ++skipped;
    }
    if (records_.size() > capacity_) records_.erase(records_.begin(), records_.end() - static_cast<ptrdiff_t>(capacity_));
    if (skipped) {
        file_->markDamaged();
        logToSystem("activity.jsonl: skipped " + std::to_string(skipped) + " line(s) that could not be read");
    }
}

void ActivityLog::append(ActivityRecord record) {
    if (record.text.size() > byteLimit) record.text = std::string(graphemePrefix(record.text, record.text.size(), byteLimit));
    if (record.detail) record.detail = std::string(graphemePrefix(*record.detail, detailLimit, byteLimit));
    bool schedule = false;
    {
        std::lock_guard lock(mutex_);
        records_.push_back(std::move(record));
        // Cut back in batches, so the list is not shifted on every append.
        if (records_.size() > capacity_ + trimBatch)
            records_.erase(records_.begin(), records_.end() - static_cast<ptrdiff_t>(capacity_));
        dirty_ = true;
        schedule = !std::exchange(flushScheduled_, true);
    }
    if (schedule) queue_.asyncAfter(flushDelay_, [this] { flush(); });
}

void ActivityLog::flush() {
    std::lock_guard writing(writeMutex_);
    std::vector<ActivityRecord> copy;
    {
        std::lock_guard lock(mutex_);
        flushScheduled_ = false;
        if (!dirty_ || !file_) return;
        dirty_ = false;
        copy = records_;
    }
    std::string text;
    for (const ActivityRecord& record : copy) {
        text += toJSON(record).written();
        text += '\n';
    }
    if (copy.empty()) text = "\n";
    (void)file_->write(text);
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
        dirty_ = true;
    }
    flush();
}

}  // namespace quillaro
