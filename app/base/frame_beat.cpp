/*
 * Keeps one timer per interval and calls the listeners' ticks from it. listen() starts the timer;
 * it stops when the last entry goes, either through stop() or because beat() finds the listener
 * destroyed.
 */
#include "app/base/frame_beat.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace quillaro::app {

FrameBeat& FrameBeat::every(int interval) {
    // Made once per rate, as long as the application lives (it owns them).
    static std::map<int, QPointer<FrameBeat>> beats;
    QPointer<FrameBeat>& beat = beats[interval];
    // Null on first use, and again if the application object that owned the beat has gone.
    if (!beat) beat = new FrameBeat(interval);
    return *beat;
}

FrameBeat::FrameBeat(int interval) : QObject(QCoreApplication::instance()) {
    timer_.setInterval(interval);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FrameBeat::beat);
}

void FrameBeat::listen(QObject& listener, std::function<void()> tick) {
    // Drops an earlier tick of the same listener, so it has at most one here.
    stop(listener);
    listeners_.emplace_back(&listener, std::move(tick));
    if (!timer_.isActive()) timer_.start();
}

void FrameBeat::stop(const QObject& listener) {
    std::erase_if(listeners_, [&](const auto& entry) { return entry.first == &listener || !entry.first; });
    if (listeners_.empty()) timer_.stop();
}

bool FrameBeat::hears(const QObject& listener) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& entry) { return entry.first == &listener; });
}

void FrameBeat::beat() {
    // A tick may stop or start listeners, its own or others'.
    const auto told = listeners_;
    // Asked again for each entry, because an earlier tick in this round may have stopped or
    // destroyed that listener.
    for (const auto& [listener, tick] : told)
        if (listener && hears(*listener)) tick();
    std::erase_if(listeners_, [](const auto& entry) { return !entry.first; });
    if (listeners_.empty()) timer_.stop();
}

}  // namespace quillaro::app
