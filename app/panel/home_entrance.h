// HomeEntrance: the dashboard's entrance and settling. Each replay hides the
// cards, shows them again after the appear delay, and 4 s later settles the
// dashboard (its faces and loops go quiet) unless another replay came since.
// The delayed steps are never cancelled; a later replay overrides them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/base/scheduler.h"

namespace quillaro::app {

class HomeEntrance {
public:
    static constexpr double settleDelay = 4.0;
    // Once the panel's opening animation is done, and while it still plays.
    static constexpr double appearDelayDone = 0.04;
    static constexpr double appearDelayOpening = 0.34;

    // `changed` runs after every change of appeared() or settled().
    HomeEntrance(quillaro::app::Scheduler& scheduler, std::function<void()> changed);
    HomeEntrance(const HomeEntrance&) = delete;
    HomeEntrance& operator=(const HomeEntrance&) = delete;

    bool appeared() const { return appeared_; }
    bool settled() const { return settled_; }

    void replay(bool introDone);

private:
    void set(bool appeared, bool settled);

    quillaro::app::Scheduler& scheduler_;
    std::function<void()> changed_;
    uint64_t generation_ = 0;
    bool appeared_ = false;
    bool settled_ = false;
    // Goes with the entrance, so steps still scheduled then do nothing.
    std::shared_ptr<HomeEntrance*> self_;
};

}  // namespace quillaro::app
