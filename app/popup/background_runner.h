// BackgroundRunner: runs slow work off the GUI thread and its result back on
// it. The work returns the step to run on the GUI thread; that step must hold
// what it touches weakly, since its owner may be gone by then.
#pragma once

#include <QObject>

#include <functional>

namespace quillaro::app {

class BackgroundRunner {
public:
    using Apply = std::function<void()>;
    using Work = std::function<Apply()>;

    virtual ~BackgroundRunner() = default;
    virtual void run(Work work) = 0;
};

// The application's background pool; results are queued to the GUI thread.
class PoolRunner final : public BackgroundRunner {
public:
    void run(Work work) override;

private:
    QObject context_;  // lives on the GUI thread
};

}  // namespace quillaro::app
