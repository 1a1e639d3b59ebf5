// WindowTasks: the shell windows' delayed steps on the scheduler, cancelled
// when the windows go, and the fade of a window whose next step runs on the
// scheduler (so it does not hang on a display without a compositor, where
// opacity does not animate). GUI thread; owned by the shell's windows.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app/base/scheduler.h"

namespace quillaro::app {

class WindowTasks {
public:
    explicit WindowTasks(Scheduler& scheduler) : scheduler_(scheduler) {}
    ~WindowTasks();
    WindowTasks(const WindowTasks&) = delete;
    WindowTasks& operator=(const WindowTasks&) = delete;

    void later(double seconds, std::function<void()> work);
    // Fades the window's opacity from `from` to `to`, then runs `done`.
    void fade(QWidget& window, double from, double to, double seconds, std::function<void()> done);

private:
    Scheduler& scheduler_;
    std::vector<Scheduler::Handle> tasks_;
};

}  // namespace quillaro::app
