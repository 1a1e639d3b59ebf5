// The lines the code under test sends to the system log, caught instead of
// logged while this lives.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/system_log.h"

namespace quillaro::testing {

class CaughtLogLines {
public:
    CaughtLogLines() {
        sendSystemLogTo([this](std::string_view line) {
            std::lock_guard guard(lock_);
            lines_.emplace_back(line);
        });
    }
    ~CaughtLogLines() { sendSystemLogTo({}); }
    CaughtLogLines(const CaughtLogLines&) = delete;
    CaughtLogLines& operator=(const CaughtLogLines&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    // The first line that holds every one of `parts`, or an empty text.
    std::string lineWith(std::initializer_list<std::string_view> parts) const {
        for (const std::string& line : lines()) {
            bool all = true;
            for (std::string_view part : parts) all = all && line.find(part) != std::string::npos;
            if (all) return line;
        }
        return {};
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace quillaro::testing
