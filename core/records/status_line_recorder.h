// StatusLineRecorder: Claude Code's status line reports how much of the
// account's five-hour and seven-day allowances is used. The hook helper
// records that report, stamped with the time, in the limits file; the
// application reads it back as at most two windows. The file is the only link
// between the two, replaced whole and atomically on every record.
#pragma once

#include <filesystem>
#include <optional>

#include "core/base/clock.h"
#include "core/json/json_value.h"

namespace quillaro {

struct StatusLineRecorder {
    struct Window {
        double percent = 0;              // the used share, as the agent gave it
        std::optional<double> resetsIn;  // seconds from the reading time to the reset
        bool operator==(const Window&) const = default;
    };
    struct Limits {
        std::optional<Window> fiveHour;
        std::optional<Window> sevenDay;
        bool operator==(const Limits&) const = default;
    };

    // Writes {"at": now, "rate_limits": …} when the payload carries a
    // non-empty "rate_limits" object; otherwise leaves the file alone.
    // Failures are silent: the status line must never be disturbed.
    static void record(const JSONValue& payload, const std::filesystem::path& file, Date now);

    // The windows still meaningful at `now`; absent when the file gives none.
    static std::optional<Limits> read(const std::filesystem::path& file, Date now);
};

}  // namespace quillaro
