#include "app/windows/window_tasks.h"

#include <QPropertyAnimation>

#include <memory>

namespace quillaro::app {

WindowTasks::~WindowTasks() {
    for (auto handle : tasks_) scheduler_.cancel(handle);
}

void WindowTasks::later(double seconds, std::function<void()> work) {
    auto handle = std::make_shared<Scheduler::Handle>(0);
    *handle = scheduler_.after(seconds, [this, handle, work = std::move(work)] {
        std::erase(tasks_, *handle);
        work();
    });
    tasks_.push_back(*handle);
}

void WindowTasks::fade(QWidget& window, double from, double to, double seconds, std::function<void()> done) {
    window.setWindowOpacity(from);
    auto* animation = new QPropertyAnimation(&window, "windowOpacity", &window);
    animation->setDuration(int(seconds * 1000));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    // The step after the fade runs on the scheduler, so it does not hang on a
    // display without a compositor (where opacity does not animate).
    if (done) later(seconds, std::move(done));
}

}  // namespace quillaro::app
