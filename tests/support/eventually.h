// Waiting for a condition in place of sleeping: polls until it holds, and
// gives up (false) after `seconds` so that a broken test fails, not hangs.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quillaro::testing {

inline bool eventually(const std::function<bool()>& condition, double seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace quillaro::testing
