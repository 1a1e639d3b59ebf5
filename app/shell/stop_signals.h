// SIGINT, SIGTERM and SIGHUP end the app through its event loop, so that the
// controller cleans up and the service saves before the process ends.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace quillaro::app {

class StopSignals : public QObject {
public:
    // Blocks the three signals for every thread; call first in main, before any thread starts.
    static void block();

    explicit StopSignals(std::function<void()> onStop);
    ~StopSignals() override;

private:
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quillaro::app
