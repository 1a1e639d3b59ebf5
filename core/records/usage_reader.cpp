#include "core/records/usage_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <set>
#include <vector>

#include "core/base/iso8601.h"
#include "core/base/text.h"
#include "core/json/json_value.h"
#include "core/base/scoped_fd.h"
#include "core/model/quillaro_paths.h"
#include "core/records/status_line_recorder.h"

namespace quillaro {
namespace {

constexpr double kClaudeHorizon = 14 * 86400.0;
constexpr double kCodexHorizon = 7 * 86400.0;
constexpr int64_t kBuckets5h = 30;
constexpr int64_t kBuckets7d = 1008;
constexpr size_t kChunkBytes = 4 * 1024 * 1024;
constexpr off_t kCodexTailBytes = 400'000;

int64_t bucketOf(Date time) { return static_cast<int64_t>(time / UsageReader::kBucketSeconds); }

std::optional<double> number(const JSONValue* value) { return value ? value->doubleValue() : std::nullopt; }

int64_t integer(const JSONValue& object, std::string_view key) {
    const JSONValue* value = object.get(key);
    return value ? value->int64Value().value_or(0) : 0;
}

// The entries of a folder; absent when it cannot be listed.
std::optional<std::vector<std::filesystem::path>> list(const std::filesystem::path& folder) {
    std::error_code error;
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
    if (peak5h >= 1) return std::min(static_cast<double>(tokens5h) / static_cast<double>(peak5h), 1.0);
    return std::nullopt;
}

UsageReader::UsageReader(std::filesystem::path home, std::optional<std::filesystem::path> limitsFile, const Clock& clock)
    : home_(std::move(home)),
      limitsFile_(limitsFile ? std::move(*limitsFile) : QuillaroPaths(home_).claudeLimitsFile()),
      clock_(clock) {}

std::map<AgentKind, PlatformUsage> UsageReader::snapshot() {
    std::map<AgentKind, PlatformUsage> usage;
    std::optional<PlatformUsage> claude = claudeUsage();
    if (auto limits = StatusLineRecorder::read(limitsFile_, clock_.now())) {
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

    std::lock_guard guard(lock_);
    std::set<std::string> visited;
    for (const auto& project : *projects) {
        for (const auto& file : list(project).value_or(std::vector<std::filesystem::path>{})) {
            if (file.extension() != ".jsonl") continue;
            struct stat st{};
            if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (modificationTime(st) <= cutoff) continue;
            const std::string key = file.string();
            const uint64_t size = static_cast<uint64_t>(st.st_size);
            visited.insert(key);
            FileState& state = files_[key];
            if (size < state.offset) state = FileState{};  // truncated or replaced
            if (state.offset < size) read(file, state, size);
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
        if (bucket > nowBucket - kBuckets5h) usage.tokens5h += tokens;
        if (bucket > nowBucket - kBuckets7d) usage.tokens7d += tokens;
    }
    usage.peak5h = std::max(peakOf(totals), usage.tokens5h);
    return usage;
}

// Reads from the state's offset to `size`, counting complete lines only: a
// line still being written stays unconsumed and is read again next time.
void UsageReader::read(const std::filesystem::path& path, FileState& state, uint64_t size) {
    ScopedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return;
    ::lseek(file.get(), static_cast<off_t>(state.offset), SEEK_SET);

    uint64_t position = state.offset;
    std::string carry;
    std::vector<char> chunk(kChunkBytes);
    while (position < size) {
        ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        position += static_cast<uint64_t>(n);
        carry.append(chunk.data(), static_cast<size_t>(n));
        size_t lastBreak = carry.rfind('\n');
        if (lastBreak == std::string::npos) continue;
        std::string_view complete(carry.data(), lastBreak + 1);
        size_t start = 0;
        while (start < complete.size()) {
            size_t end = complete.find('\n', start);
            if (end > start) countLine(complete.substr(start, end - start), state);
            start = end + 1;
        }
        carry.erase(0, lastBreak + 1);
    }
    state.size = size;
    state.offset = position - carry.size();
}

void UsageReader::countLine(std::string_view line, FileState& state) {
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
    if (const JSONValue* id = message->get("id"); id && id->isString())
        if (!state.seen.insert(*id->stringValue()).second) return;
    const int64_t tokens = integer(*usage, "input_tokens") + integer(*usage, "cache_creation_input_tokens") +
                           integer(*usage, "output_tokens");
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
            it.disable_recursion_pending();
            continue;
        }
        struct stat st{};
        if (path.extension() != ".jsonl" || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const Date modified = modificationTime(st);
        if (modified > cutoff && (!newest || modified > newestTime)) {
            newest = path;
            newestTime = modified;
        }
    }
    if (!newest) return std::nullopt;

    ScopedFd file(::open(newest->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return std::nullopt;
    const off_t end = ::lseek(file.get(), 0, SEEK_END);
    std::string bytes;
    if (end > 0) {
        const off_t start = std::max<off_t>(0, end - kCodexTailBytes);
        bytes.resize(static_cast<size_t>(end - start));
        ssize_t n = ::pread(file.get(), bytes.data(), bytes.size(), start);
        bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    const std::string text = repairUTF8(bytes);

    // From the last line back: the first that carries a usable window.
    size_t lineEnd = text.size();
    while (lineEnd > 0) {
        size_t lineStart = text.rfind('\n', lineEnd - 1);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        lineEnd = lineStart == 0 ? 0 : lineStart - 1;
        if (line.find("rate_limits") == std::string_view::npos) continue;

        auto parsed = JSONValue::parse(line);
        const JSONValue* payload = parsed && parsed->isObject() ? parsed->get("payload") : nullptr;
        const JSONValue* limits = payload && payload->isObject() ? payload->get("rate_limits") : nullptr;
        if (!limits || !limits->isObject()) continue;
        const JSONValue* primary = limits->get("primary");
        const JSONValue* secondary = limits->get("secondary");
        const JSONValue* window = primary && primary->isObject() ? primary : secondary && secondary->isObject() ? secondary : nullptr;
        if (!window) continue;
        auto percent = number(window->get("used_percent"));
        if (!percent) continue;

        PlatformUsage usage(AgentKind::codex);
        usage.limitPercent = percent;
        if (const JSONValue* minutes = window->get("window_minutes"))
            if (auto value = minutes->int64Value()) usage.windowMinutes = static_cast<int>(*value);

        const JSONValue* stamp = parsed->get("timestamp");
        std::optional<Date> written = stamp && stamp->isString() ? parseInternetDateTime(*stamp->stringValue()) : std::nullopt;
        const double age = written ? now - *written : 0;
        const double windowSeconds = usage.windowMinutes ? *usage.windowMinutes * 60.0 : 18'000.0;
        if (age > windowSeconds) return std::nullopt;  // stale figures

        if (auto resetsAt = number(window->get("resets_at"))) {
            usage.resetsIn = *resetsAt - now;
            if (*usage.resetsIn <= 0) return std::nullopt;
        } else if (auto resetsInSeconds = number(window->get("resets_in_seconds"))) {
            usage.resetsIn = std::max(*resetsInSeconds - age, 0.0);
        }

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
