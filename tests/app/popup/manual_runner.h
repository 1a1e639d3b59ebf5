// A BackgroundRunner that holds the work until the test runs it, so a test
// decides when a "background" result lands.
#pragma once

#include <deque>

#include "app/popup/background_runner.h"

namespace quillaro::app::popup_test {

class ManualRunner final : public BackgroundRunner {
public:
    void run(Work work) override { waiting.push_back(std::move(work)); }
    // Runs the oldest work and applies its result at once.
    void finishNext() {
        Work work = std::move(waiting.front());
        waiting.pop_front();
        if (Apply apply = work()) apply();
    }
    std::deque<Work> waiting;
};

}  // namespace quillaro::app::popup_test
