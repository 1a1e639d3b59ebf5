// Work that may block (editing agents' files, running their tools, reading
// usage and transcripts) runs on a thread pool; its result comes back to the
// GUI thread through a queued call on the application object, so it arrives
// even when the object that asked has gone (callers hold that object through
// a QPointer and drop the result then). An owner that keeps its own pool
// waits for its work when it goes, so that work never outlives what it uses.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace quillaro::app {

enum class BackgroundPriority { utility = 0, userInitiated = 1 };

// The pool the application's own work runs on. Qt splits large fills over
// its global pool while a paint waits for them, so our work stays off that
// one: a paint never waits behind it.
QThreadPool& backgroundPool();

// Runs `task` on the GUI thread after the calls already waiting there, even
// those queued after it; callable from any thread. For work that can wait
// behind an alert (a refresh of every list).
void onGuiThreadAfterQueued(std::function<void()> task);

// Runs `task` on the GUI thread soon; callable from any thread.
inline void onGuiThread(std::function<void()> task) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

template <class Work, class Done>
void runInBackground(QThreadPool& pool, BackgroundPriority priority, Work work, Done done) {
    pool.start(
        [work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<decltype(work())>(work());
            onGuiThread([done = std::move(done), result]() mutable { done(std::move(*result)); });
        },
        static_cast<int>(priority));
}

}  // namespace quillaro::app
