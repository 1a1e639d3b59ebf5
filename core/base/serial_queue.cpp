#include "core/base/serial_queue.h"

#include <pthread.h>

#include <chrono>
#include <future>
#include <memory>

#include "core/base/clock.h"

namespace quillaro {

SerialQueue::SerialQueue(std::string threadName) : name_(std::move(threadName)) {
    worker_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() { stop(); }

SerialQueue::TaskId SerialQueue::asyncAfter(double delaySeconds, Task task) {
    std::lock_guard lock(mutex_);
    if (stopping_) return 0;
    TaskId id = nextId_++;
    auto key = std::make_pair(monotonicSeconds() + (delaySeconds > 0 ? delaySeconds : 0), id);
    tasks_.emplace(key, std::move(task));
    index_.emplace(id, key);
    wake_.notify_one();
    return id;
}

bool SerialQueue::cancel(TaskId id) {
    std::lock_guard lock(mutex_);
    auto found = index_.find(id);
    if (found == index_.end()) return false;
    tasks_.erase(found->second);
    index_.erase(found);
    return true;
}

void SerialQueue::syncAfter(double delaySeconds, Task task) {
    // The signal fires when the task object is destroyed: after it ran, or
    // when stop() dropped it, so the caller never waits for nothing.
    struct Signal {
        std::promise<void> done;
        ~Signal() { done.set_value(); }
    };
    auto signal = std::make_shared<Signal>();
    auto finished = signal->done.get_future();
    if (asyncAfter(delaySeconds, [signal = std::move(signal), &task] { task(); }) == 0) return;
    finished.wait();
}

void SerialQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
        index_.clear();
        wake_.notify_all();
    }
    if (worker_.joinable() && !isCurrent()) worker_.join();
    else if (worker_.joinable()) worker_.detach();
}

void SerialQueue::run() {
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (tasks_.empty()) {
            wake_.wait(lock);
            continue;
        }
        auto first = tasks_.begin();
        double due = first->first.first;
        double now = monotonicSeconds();
        if (due > now) {
            wake_.wait_for(lock, std::chrono::duration<double>(due - now));
            continue;
        }
        Task task = std::move(first->second);
        index_.erase(first->first.second);
        tasks_.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace quillaro
