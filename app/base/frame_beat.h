// FrameBeat: one timer for each rate of steady frames (a face breathing, a
// ring of faces swaying). Everything that moves at one rate is told on the
// same tick, so the repaints it asks for are painted as one frame of its
// window, not as one frame each a few milliseconds apart.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

namespace quillaro::app {

class FrameBeat : public QObject {
public:
    // The beat of `interval` milliseconds, made on first use; it runs while
    // anything listens to it.
    static FrameBeat& every(int interval);

    // Calls `tick` on each beat, until stop() or until `listener` is gone.
    void listen(QObject& listener, std::function<void()> tick);
    void stop(const QObject& listener);
    bool hears(const QObject& listener) const;
    int interval() const { return timer_.interval(); }

private:
    explicit FrameBeat(int interval);
    void beat();

    QTimer timer_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners_;
};

}  // namespace quillaro::app
