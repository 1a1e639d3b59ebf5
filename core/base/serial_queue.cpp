#include "core/base/serial_queue.h"

#include <pthread.h>

#include <chrono>
#include <future>
#include <memory>

#include "core/base/clock.h"

namespace quillaro {

SerialQueue::SerialQueue(std::string threadName)
    : worker_([state = state_, name = std::move(threadName)] { run(state, name); }), workerId_(worker_.get_id()) {}

SerialQueue::~SerialQueue() { stop(); }

SerialQueue::TaskId SerialQueue::asyncAfter(double delaySeconds, Task task) {
    State& state = *state_;
    std::lock_guard lock(state.mutex);
    if (state.stopping) return 0;
    TaskId id = state.nextId++;
    auto key = std::make_pair(monotonicSeconds() + (delaySeconds > 0 ? delaySeconds : 0), id);
    state.tasks.emplace(key, std::move(task));
    state.index.emplace(id, key);
    state.wake.notify_one();
    return id;
}

bool SerialQueue::cancel(TaskId id) {
    Task cancelled;  // let go after the lock, like a task that ran
    State& state = *state_;
    std::lock_guard lock(state.mutex);
    auto found = state.index.find(id);
    if (found == state.index.end()) return false;
    auto task = state.tasks.find(found->second);
    cancelled = std::move(task->second);
    state.tasks.erase(task);
    state.index.erase(found);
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
    // Dropped tasks are destroyed outside the lock: one may own what stops
    // another queue, or signal a waiter.
    std::multimap<std::pair<double, TaskId>, Task> dropped;
    {
        State& state = *state_;
        std::lock_guard lock(state.mutex);
        state.stopping = true;
        dropped.swap(state.tasks);
        state.index.clear();
        state.wake.notify_all();
    }
    dropped.clear();
    if (!workerTaken_.exchange(true)) {
        // The worker cannot wait for itself: it holds the state and ends once
        // the task that stopped the queue returns.
        if (isCurrent()) worker_.detach();
        else worker_.join();
        return;
    }
    if (isCurrent()) return;
    // Another stop() has the thread: wait, as it does, for the worker to end.
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    state.wake.wait(lock, [&] { return state.ended; });
}

void SerialQueue::run(const std::shared_ptr<State>& shared, const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    State& state = *shared;
    std::unique_lock lock(state.mutex);
    while (!state.stopping) {
        if (state.tasks.empty()) {
            state.wake.wait(lock);
            continue;
        }
        auto first = state.tasks.begin();
        double due = first->first.first;
        double now = monotonicSeconds();
        if (due > now) {
            state.wake.wait_for(lock, std::chrono::duration<double>(due - now));
            continue;
        }
        Task task = std::move(first->second);
        state.index.erase(first->first.second);
        state.tasks.erase(first);
        lock.unlock();
        task();
        task = nullptr;  // what it holds may use or stop the queue: let it go unlocked
        lock.lock();
    }
    state.ended = true;
    state.wake.notify_all();
}

}  // namespace quillaro
