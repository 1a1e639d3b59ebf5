/*
 * Builds a usage snapshot from two independent sources. For Claude Code it adds up tokens from
 * recently changed chat files, then lays the limits recorded from the status line over those sums.
 * For Codex it takes the newest session file and searches its end backwards for rate-limit figures
 * that still apply. Only the Claude side keeps state between calls: a cursor, the message ids seen
 * and the token buckets of each file, all used under one lock. Missing folders or figures lead to
 * an absent entry, not an error.
 */
#include "core/records/usage_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <set>
#include <vector>

#include "core/base/iso8601.h"
#include "core/base/text.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"
#include "core/records/file_slice.h"
#include "core/records/status_line_recorder.h"

namespace quillaro {
namespace {

// Files unchanged for longer than this are ignored. Fourteen days reach beyond the seven-day
// total, which gives the five-hour peak more data to be found in.
constexpr double kClaudeHorizon = 14 * 86400.0;
constexpr double kCodexHorizon = 7 * 86400.0;
// Counted in buckets of 600 seconds: 30 make 18'000 seconds, or five hours, and 1008 make 604'800
// seconds, or seven days.
constexpr int64_t kBuckets5h = 30;
constexpr int64_t kBuckets7d = 1008;
// Read a chunk at a time; a longer line than this is passed over.
constexpr int64_t kChunkBytes = 4 * 1024 * 1024;
constexpr size_t kMaxLineBytes = 2 * 1024 * 1024;
constexpr int64_t kCodexTailBytes = 400'000;

// The fraction is cut off, so times from 1200 up to just below 1800 all fall in bucket 2.
int64_t bucketOf(Date time) { return static_cast<int64_t>(time / UsageReader::kBucketSeconds); }

std::optional<double> number(const JSONValue* value) { return value ? value->doubleValue() : std::nullopt; }

// A token count; one that no message could carry (below zero, or past a
// billion) counts as none, so that no sum of a file's counts can overflow.
int64_t tokenCount(const JSONValue& object, std::string_view key) {
    constexpr int64_t kMostTokens = 1'000'000'000;
    const JSONValue* value = object.get(key);
    const int64_t count = value ? value->int64Value().value_or(0) : 0;
    return count >= 0 && count <= kMostTokens ? count : 0;
}

// The entries of a folder; absent when it cannot be listed.
std::optional<std::vector<std::filesystem::path>> list(const std::filesystem::path& folder) {
    std::error_code error;
    // The error code keeps a missing or unreadable folder from throwing. A failure later in the
    // listing keeps the entries gathered so far.
    std::filesystem::directory_iterator it(folder, error);
    if (error) return std::nullopt;
    std::vector<std::filesystem::path> entries;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) break;
        entries.push_back(it->path());
    }
    return entries;
}

double modificationTime(const struct stat& st) {
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

// The largest sum of any thirty consecutive buckets.
int64_t peakOf(const std::map<int64_t, int64_t>& buckets) {
    int64_t running = 0, peak = 0;
    std::deque<std::pair<int64_t, int64_t>> kept;
    // The map runs in bucket order, so expired buckets are always at the front of the queue. With
    // 5 tokens in bucket 0, 7 in bucket 29 and 1 in bucket 30, the sum reaches 12 at bucket 29; at
    // bucket 30 the first one drops out, leaving 8, and the peak stays 12.
    for (const auto& [bucket, tokens] : buckets) {
        running += tokens;
        kept.emplace_back(bucket, tokens);
        while (!kept.empty() && kept.front().first <= bucket - kBuckets5h) {
            running -= kept.front().second;
            kept.pop_front();
        }
        peak = std::max(peak, running);
    }
    return peak;
}

}  // namespace

std::optional<double> PlatformUsage::fraction() const {
    if (limitPercent) return std::clamp(*limitPercent / 100.0, 0.0, 1.0);
    // The check for at least 1 prevents a division by zero. For example, 300 tokens against a peak
    // of 1200 give 0.25.
    if (peak5h >= 1) return std::min(static_cast<double>(tokens5h) / static_cast<double>(peak5h), 1.0);
    return std::nullopt;
}

// home_ is declared before limitsFile_ and so is set first; the default path must use home_
// because the parameter has been moved from by then. The clock is held by reference and must
// outlive the reader.
UsageReader::UsageReader(std::filesystem::path home, std::optional<std::filesystem::path> limitsFile, const Clock& clock)
    : home_(std::move(home)),
      limitsFile_(limitsFile ? std::move(*limitsFile) : QuillaroPaths(home_).claudeLimitsFile()),
      clock_(clock) {}

std::map<AgentKind, PlatformUsage> UsageReader::snapshot() {
    std::map<AgentKind, PlatformUsage> usage;
    std::optional<PlatformUsage> claude = claudeUsage();
    if (auto limits = StatusLineRecorder::read(limitsFile_, clock_.now())) {
        // Limits alone are enough for an entry: without chat data it starts with zero token
        // counts. Where both exist, the token sums stay beside the limit figures.
        PlatformUsage withLimits = claude.value_or(PlatformUsage(AgentKind::claude));
        if (limits->fiveHour) {
            withLimits.limitPercent = limits->fiveHour->percent;
            withLimits.resetsIn = limits->fiveHour->resetsIn;
            withLimits.windowMinutes = 300;
        }
        withLimits.weekPercent = limits->sevenDay ? std::optional<double>(limits->sevenDay->percent) : std::nullopt;
        usage[AgentKind::claude] = withLimits;
    } else if (claude) {
        usage[AgentKind::claude] = *claude;
    }
    if (auto codex = codexUsage()) usage[AgentKind::codex] = *codex;
    return usage;
}

std::optional<PlatformUsage> UsageReader::claudeUsage() {
    auto projects = list(home_ / ".claude/projects");
    if (!projects) return std::nullopt;
    const Date now = clock_.now();
    const Date cutoff = now - kClaudeHorizon;

    // Held until the sums are done, because reading files changes files_ and its states. A second
    // caller waits and then finds the cursors already advanced.
    std::lock_guard guard(lock_);
    std::set<std::string> visited;
    for (const auto& project : *projects) {
        for (const auto& file : list(project).value_or(std::vector<std::filesystem::path>{})) {
            if (file.extension() != ".jsonl") continue;
            struct stat st{};
            if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // A file that is too old is not marked as visited, so its state is dropped below and
            // its tokens leave the totals. Should it change again, it is read from the start.
            if (modificationTime(st) <= cutoff) continue;
            const std::string key = file.string();
            const int64_t size = st.st_size;
            visited.insert(key);
            FileState& state = files_[key];
            // An equal size is taken to mean nothing new. A smaller size also leads to a read,
            // which then starts the file over.
            if (state.cursor.offset != size) read(file, state);
        }
    }
    std::erase_if(files_, [&](const auto& entry) { return !visited.contains(entry.first); });

    std::map<int64_t, int64_t> totals;
    for (const auto& [path, state] : files_)
        for (const auto& [bucket, tokens] : state.buckets) totals[bucket] += tokens;
    if (totals.empty()) return std::nullopt;

    PlatformUsage usage(AgentKind::claude);
    const int64_t nowBucket = bucketOf(now);
    for (const auto& [bucket, tokens] : totals) {
        // With the current bucket at 100, this takes buckets from 71 on, thirty up to and
        // including the current one.
        if (bucket > nowBucket - kBuckets5h) usage.tokens5h += tokens;
        if (bucket > nowBucket - kBuckets7d) usage.tokens7d += tokens;
    }
    // The five-hour sum has no upper bound on its buckets, so timestamps ahead of the clock can
    // lift it above every thirty-bucket sum. The maximum keeps the peak from falling below it.
    usage.peak5h = std::max(peakOf(totals), usage.tokens5h);
    return usage;
}

// Reads on from where the last call stopped to the file's end, counting
// whole lines only: a line still being written is read again next time.
void UsageReader::read(const std::filesystem::path& path, FileState& state) {
    for (;;) {
        auto chunk = readNewLines(path, [&](int64_t size) {
            // The whole state is reset, not just the cursor: old buckets would count the tokens
            // twice, and old ids would suppress messages that are read again.
            if (size < state.cursor.offset) state = FileState{};  // truncated or replaced
            return state.cursor;
        }, kChunkBytes, kMaxLineBytes);
        // An unmoved cursor means no whole line could be taken, as when the last one is still
        // being written. Without this exit the loop would never end.
        if (!chunk || chunk->next == state.cursor) return;
        for (const std::string& line : chunk->lines) countLine(line, state);
        state.cursor = chunk->next;
        if (state.cursor.offset >= chunk->size) return;
    }
}

void UsageReader::countLine(std::string_view line, FileState& state) {
    // A cheap text search that spares most other lines the JSON parsing; the real checks follow on
    // the parsed object.
    if (line.find("\"output_tokens\"") == std::string_view::npos) return;
    auto parsed = JSONValue::parseData(line);
    if (!parsed || !parsed->isObject()) return;
    const JSONValue* type = parsed->get("type");
    const JSONValue* message = parsed->get("message");
    const JSONValue* usage = message ? message->get("usage") : nullptr;
    const JSONValue* stamp = parsed->get("timestamp");
    if (!type || !type->stringValue() || *type->stringValue() != "assistant" || !usage || !usage->isObject() ||
        !stamp || !stamp->isString())
        return;
    auto time = parseInternetDateTime(*stamp->stringValue());
    if (!time) return;
    // The first usable line with an id counts and later ones with that id are skipped. The id is
    // stored only after the timestamp has been read, so an unusable line does not block a good
    // one. Lines without a string id are all counted.
    if (const JSONValue* id = message->get("id"); id && id->isString())
        if (!state.seen.insert(*id->stringValue()).second) return;
    // Input 100, cache creation 50 and output 25 add 175 to the bucket of the message's own time,
    // not of the time of reading.
    const int64_t tokens = tokenCount(*usage, "input_tokens") + tokenCount(*usage, "cache_creation_input_tokens") +
                           tokenCount(*usage, "output_tokens");
    state.buckets[bucketOf(*time)] += tokens;
}

std::optional<PlatformUsage> UsageReader::codexUsage() const {
    const std::filesystem::path root = home_ / ".codex/sessions";
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(root, error);
    if (error) return std::nullopt;
    const Date now = clock_.now();
    const Date cutoff = now - kCodexHorizon;

    std::optional<std::filesystem::path> newest;
    Date newestTime = 0;
    for (; it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::filesystem::path& path = it->path();
        if (path.filename().string().starts_with(".")) {
            // Keeps the walk out of folders whose names start with a dot; skipping the entry alone
            // would still descend into them.
            it.disable_recursion_pending();
            continue;
        }
        struct stat st{};
        if (path.extension() != ".jsonl" || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const Date modified = modificationTime(st);
        // The comparison is strict, so of files with equal times the first one found stays.
        if (modified > cutoff && (!newest || modified > newestTime)) {
            newest = path;
            newestTime = modified;
        }
    }
    if (!newest) return std::nullopt;

    auto tail = readTailLines(*newest, kCodexTailBytes, kCodexTailBytes);
    if (!tail) return std::nullopt;

    // From the last line back: the first that carries a usable window.
    for (auto line = tail->lines.rbegin(); line != tail->lines.rend(); ++line) {
        if (line->find("rate_limits") == std::string::npos) continue;

        auto parsed = JSONValue::parse(repairUTF8(*line));
        const JSONValue* payload = parsed && parsed->isObject() ? parsed->get("payload") : nullptr;
        const JSONValue* limits = payload && payload->isObject() ? payload->get("rate_limits") : nullptr;
        if (!limits || !limits->isObject()) continue;
        const JSONValue* primary = limits->get("primary");
        const JSONValue* secondary = limits->get("secondary");
        // The secondary window stands in when the primary one is missing or not an object.
        const JSONValue* window = primary && primary->isObject() ? primary : secondary && secondary->isObject() ? secondary : nullptr;
        if (!window) continue;
        auto percent = number(window->get("used_percent"));
        // A line without a percentage does not end the search; an earlier line may still have one.
        if (!percent) continue;

        PlatformUsage usage(AgentKind::codex);
        usage.limitPercent = percent;
        if (const JSONValue* minutes = window->get("window_minutes"))
            if (auto value = minutes->int64Value()) usage.windowMinutes = static_cast<int>(*value);

        const JSONValue* stamp = parsed->get("timestamp");
        std::optional<Date> written = stamp && stamp->isString() ? parseInternetDateTime(*stamp->stringValue()) : std::nullopt;
        // A record without a readable timestamp counts as just written. A window of unknown length
        // is taken as 18'000 seconds, or five hours.
        const double age = written ? now - *written : 0;
        const double windowSeconds = usage.windowMinutes ? *usage.windowMinutes * 60.0 : 18'000.0;
        // Ends the search instead of trying earlier lines. With a 300-minute window, a record six
        // hours old gives no usage.
        if (age > windowSeconds) return std::nullopt;  // stale figures

        // An absolute reset time is preferred, and one that has passed voids the figures. A
        // relative one was true when written, so the record's age is taken off: 900 seconds
        // written 300 seconds ago leave 600.
        if (auto resetsAt = number(window->get("resets_at"))) {
            usage.resetsIn = *resetsAt - now;
            if (*usage.resetsIn <= 0) return std::nullopt;
        } else if (auto resetsInSeconds = number(window->get("resets_in_seconds"))) {
            usage.resetsIn = std::max(*resetsInSeconds - age, 0.0);
        }

        // Without a primary member the secondary window already serves as the main one and is not
        // repeated as the week. A week whose reset time has passed is left out; one without a
        // reset time is kept.
        if (primary && secondary && secondary->isObject()) {
            auto week = number(secondary->get("used_percent"));
            auto weekResets = number(secondary->get("resets_at"));
            if (week && !(weekResets && *weekResets <= now)) usage.weekPercent = week;
        }
        return usage;
    }
    return std::nullopt;
}

}  // namespace quillaro
