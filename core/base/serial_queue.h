// A serial queue with delayed tasks: one worker thread runs tasks in order of
// their due time (ties in order of submission). It stands in for a serial
// dispatch queue. stop() runs nothing further and joins the worker; called
// on the worker itself (a task that ends the queue's owner), it lets the
// worker end on its own once that task returns, with the state it needs
// kept alive until then.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
    bool isCurrent() const { return std::this_thread::get_id() == workerId_; }
    // Drops pending tasks, waits for a running one, and ends the worker.
    // Safe from several threads at once: one of them joins the worker, the
    // others wait for it to end.
    void stop();

private:
    // What the worker touches, shared with it: the worker may outlive the queue.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::multimap<std::pair<double, TaskId>, Task> tasks;
        std::map<TaskId, std::pair<double, TaskId>> index;
        TaskId nextId = 1;
        bool stopping = false;
        bool ended = false;  // the worker has left its loop
    };
    static void run(const std::shared_ptr<State>& state, const std::string& name);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread worker_;
    std::thread::id workerId_;
    // Taken by the one stop() that joins or detaches worker_.
    std::atomic<bool> workerTaken_{false};
};

}  // namespace quillaro
