#include "app/base/background.h"

#include <QEvent>
#include <QObject>

namespace quillaro::app {

namespace {

class QueuedTask final : public QEvent {
public:
    explicit QueuedTask(std::function<void()> work) : QEvent(type()), task(std::move(work)) {}
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    std::function<void()> task;
};

// Posted events are ordered by priority, so a task posted low runs after
// every normal one waiting; the application object would drop an event of
// an unknown type, hence a receiver of its own on the GUI thread.
class TaskRunner final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != QueuedTask::type()) return QObject::event(event);
        static_cast<QueuedTask*>(event)->task();
        return true;
    }
};

}  // namespace

QThreadPool& backgroundPool() {
    static QThreadPool pool;
    return pool;
}

void onGuiThreadAfterQueued(std::function<void()> task) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    static TaskRunner* const runner = [app] {
        auto* made = new TaskRunner;
        made->moveToThread(app->thread());
        return made;
    }();
    QCoreApplication::postEvent(runner, new QueuedTask(std::move(task)), Qt::LowEventPriority);
}

}  // namespace quillaro::app
