// How much the user has used Claude Code and Codex lately, from the agents'
// own files: Claude Code's token counts summed from its chat files into
// ten-minute buckets plus the rate-limit windows its status line reported,
// and the rate-limit figures Codex writes into its newest session file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/base/clock.h"
#include "core/model/agent_kind.h"
#include "core/records/file_slice.h"

namespace quillaro {

struct PlatformUsage {
    AgentKind agent = AgentKind::claude;
    int64_t tokens5h = 0;  // the current ten-minute bucket and the 29 before it
    int64_t tokens7d = 0;  // the current bucket and the 1007 before it
    int64_t peak5h = 0;    // the largest five-hour total in the data, never below tokens5h
    std::optional<double> limitPercent;  // used share of the short rate-limit window
    std::optional<double> resetsIn;      // seconds until that window resets
    std::optional<int> windowMinutes;
    std::optional<double> weekPercent;

    PlatformUsage() = default;
    explicit PlatformUsage(AgentKind kind) : agent(kind) {}

    bool isRealLimit() const { return limitPercent.has_value(); }
    // 0…1: the limit's share when known, else the five hours against the peak.
    std::optional<double> fraction() const;

    bool operator==(const PlatformUsage&) const = default;
};

// One reader lives as long as the application. Between calls it keeps how
// far each Claude Code chat file was read, so each call reads only what was
// appended since, a chunk at a time, passing over lines too long to be a
// usage record. snapshot() may be called from any thread.
class UsageReader {
public:
    // Without a limits file, "claude-limits.json" in the state folder under `home`.
    UsageReader(std::filesystem::path home, std::optional<std::filesystem::path> limitsFile = std::nullopt,
                const Clock& clock = SystemClock::shared());

    // At most one entry each for claude and codex: those for which anything was found.
    std::map<AgentKind, PlatformUsage> snapshot();

    static constexpr int64_t kBucketSeconds = 600;

private:
    struct FileState {
        LineCursor cursor;  // after the whole lines counted or passed over
        std::unordered_set<std::string> seen;  // message ids counted from this file
        std::map<int64_t, int64_t> buckets;    // ten-minute bucket → tokens
    };

    std::optional<PlatformUsage> claudeUsage();
    std::optional<PlatformUsage> codexUsage() const;
    static void read(const std::filesystem::path& path, FileState& state);
    static void countLine(std::string_view line, FileState& state);

    std::filesystem::path home_;
    std::filesystem::path limitsFile_;
    const Clock& clock_;
    std::mutex lock_;
    std::unordered_map<std::string, FileState> files_;  // guarded by lock_
};

}  // namespace quillaro
