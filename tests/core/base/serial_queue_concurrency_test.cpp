#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "core/base/serial_queue.h"

namespace quillaro {
namespace {

// Whether a thread of this process carries the name.
bool threadNamed(const std::string& name) {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return false;
    bool found = false;
    while (const dirent* entry = ::readdir(tasks)) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name) found = true;
    }
    ::closedir(tasks);
    return found;
}

bool threadEnds(const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        if (!threadNamed(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The owner of a queue is destroyed by a task on that very queue: the queue's
// stop() runs on its own worker, which then ends without touching the queue.
// Pending tasks that the stop drops are let go outside the queue's lock,
// though one holds the last reference to something that uses the queue.
TEST(SerialQueueConcurrencyTest, AQueueEndedFromItsOwnTaskLetsItsWorkerEndCleanly) {
    struct UsesQueueWhenGone {
        SerialQueue* queue;
        ~UsesQueueWhenGone() { queue->cancel(1); }
    };
    for (int round = 0; round < 20; ++round) {
        const std::string name = "qv.selfstop" + std::to_string(round % 10);
        auto owner = std::make_unique<SerialQueue>(name);
        SerialQueue* queue = owner.get();
        queue->asyncAfter(60, [user = std::make_shared<UsesQueueWhenGone>(queue)] {});
        // Memory the queue held is taken again and zeroed, so that a worker
        // still reading it would find no queue to stop.
        std::vector<std::unique_ptr<char[]>> reuse;
        std::promise<void> ended;
        queue->async([&] {
            owner.reset();
            for (int i = 0; i < 64; ++i) reuse.emplace_back(new char[sizeof(SerialQueue)]());
            ended.set_value();
        });
        ended.get_future().wait();
        EXPECT_TRUE(threadEnds(name)) << round;
    }
}

// Two owners' threads stop one queue at once while a task runs: one joins
// the worker, the other waits for it to end; neither returns before the
// running task has, and neither touches the thread the other joins.
TEST(SerialQueueConcurrencyTest, StopFromTwoThreadsAtOnceWaitsForTheWorkerOnce) {
    for (int round = 0; round < 50; ++round) {
        SerialQueue queue("qv.twostops");
        std::promise<void> running, release;
        std::atomic<bool> finished{false};
        queue.async([&, go = release.get_future().share()] {
            running.set_value();
            go.wait();
            finished = true;
        });
        running.get_future().wait();
        std::atomic<int> stopped{0};
        auto stopper = [&] {
            queue.stop();
            EXPECT_TRUE(finished) << round;
            ++stopped;
        };
        std::thread first(stopper), second(stopper);
        release.set_value();
        first.join();
        second.join();
        EXPECT_EQ(stopped, 2);
    }
}

}  // namespace
}  // namespace quillaro
