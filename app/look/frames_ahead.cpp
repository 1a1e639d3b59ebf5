/*
 * Runs one pool job at a time per PoolJob, its end signalled by a semaphore.
 */
#include "app/look/frames_ahead.h"

#include <QSemaphore>
#include <QThreadPool>

namespace quillaro::app {

PoolJob& PoolJob::operator=(PoolJob&& other) noexcept {
    wait();
    done_ = std::move(other.done_);
    return *this;
}

void PoolJob::start(std::function<void()> work) {
    wait();
    done_ = std::make_shared<QSemaphore>();
    // The job holds its own reference: wait() may drop done_ before release() has returned.
    QThreadPool::globalInstance()->start([done = done_, work = std::move(work)] {
        work();
        done->release();
    });
}

void PoolJob::wait() {
    if (!done_) return;
    done_->acquire();
    done_.reset();
}

}  // namespace quillaro::app
