// A serial queue with delayed tasks: one worker thread runs tasks in order of
// their due time (ties in order of submission). It stands in for a serial
// dispatch queue. stop() runs nothing further and joins the worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quillaro {

class SerialQueue {
public:
    using Task = std::function<void()>;
    using TaskId = uint64_t;

    explicit SerialQueue(std::string threadName);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    TaskId async(Task task) { return asyncAfter(0, std::move(task)); }
    TaskId asyncAfter(double delaySeconds, Task task);
    // Removes a task that has not started; false when it ran or is running.
    bool cancel(TaskId id);
    // Runs `task` on the queue and waits for it (must not be called from the queue).
    void sync(Task task) { syncAfter(0, std::move(task)); }
    // The same, `delaySeconds` from now: on return, every task due by then has run.
    void syncAfter(double delaySeconds, Task task);
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }
    // Drops pending tasks, waits for a running one, and ends the worker.
    void stop();

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::pair<double, TaskId>, Task> tasks_;
    std::map<TaskId, std::pair<double, TaskId>> index_;
    TaskId nextId_ = 1;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace quillaro
