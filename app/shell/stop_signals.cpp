/*
 * Turns stop signals into a callback on the Qt event loop, outside signal-handler context. The
 * signals must be blocked first, before other threads start and inherit the mask, or their default
 * action could end the process.
 */
#include "app/shell/stop_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quillaro::app {

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);  // the terminal it was started from closed
    return set;
}

}  // namespace

void StopSignals::block() {
    sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(std::function<void()> onStop) {
    sigset_t set = stopSignals();
    fd_ = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this, onStop = std::move(onStop)] {
        signalfd_siginfo info;
        // Empties the non-blocking descriptor, so signals queued together cause one callback.
        while (::read(fd_, &info, sizeof info) == sizeof info) {
        }
        onStop();
    });
}

// The notifier goes first, so it never watches a closed descriptor.
StopSignals::~StopSignals() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace quillaro::app
