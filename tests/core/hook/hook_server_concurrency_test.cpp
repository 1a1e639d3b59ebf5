// The hook server's pool of workers under concurrent calls, also built under
// ThreadSanitizer: held calls beside quick ones, and stops and starts while
// calls keep arriving.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/hook/hook_client.h"
#include "core/hook/hook_server.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using testing::TempDir;
using testing::eventually;

constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";

// No payload is set, as the handlers in these tests read only the event.
HookRequest request(const std::string& event) { return HookRequest{.agent = "claude", .event = event}; }

// Calls whose event is "Held" wait until released; every other call is
// answered at once with its event.
class Latch {
public:
    // The count goes up under the mutex before the wait, so a call that waitForHeld has seen is
    // already inside the handler. Nothing resets released_, so a "Held" call that comes after
    // release() passes straight through.
    HookResponse answer(const HookRequest& r) {
        if (r.event == "Held") {
            std::unique_lock guard(mutex_);
            ++waiting_;
            // One condition variable serves both the test's wait for the count and the held calls'
            // wait for release. Waking a single waiter could pick another held call, which would
            // sleep again and leave the test waiting.
            changed_.notify_all();
            changed_.wait(guard, [&] { return released_; });
        }
        return HookResponse{HookOutput{r.event, 0}};
    }
    // False if fewer than `count` held calls have arrived within 30 seconds.
    bool waitForHeld(int count) {
        std::unique_lock guard(mutex_);
        return changed_.wait_for(guard, std::chrono::seconds(30), [&] { return waiting_ >= count; });
    }
    void release() {
        std::lock_guard guard(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool released_ = false;
};

TEST(HookServerConcurrency, QuickCallsPassWhileManyAreHeld) {
    constexpr int kHeld = 40;
    constexpr int kQuickClients = 6;
    constexpr int kQuickCalls = 20;
    TempDir home;
    QuillaroPaths paths(home.path());
    ASSERT_TRUE(paths.ensureDirectories().ok());
    // Declared before the server, so it is destroyed after it: the handler keeps a reference to
    // it.
    Latch latch;
    HookServer server(paths, kSecret, [&](const HookRequest& r, const ClientProbe&) { return latch.answer(r); });
    ASSERT_TRUE(server.start().ok());

    std::atomic<int> heldAnswered{0};
    std::vector<std::thread> held;
    for (int i = 0; i < kHeld; ++i)
        held.emplace_back([&] {
            // The 60 seconds for the answer must outlast both the wait for all held calls and the
            // whole quick phase.
            auto result = HookClient::send(request("Held"), paths, kSecret, 5, 60);
            if (result.ok() && result.response->output.stdoutText == "Held") ++heldAnswered;
        });
    // Passes only with 40 handler calls blocked at the same moment, so the quick calls below start
    // with every held one still occupying the server.
    ASSERT_TRUE(latch.waitForHeld(kHeld));

    std::atomic<int> quickAnswered{0};
    std::vector<std::thread> quick;
    for (int c = 0; c < kQuickClients; ++c)
        quick.emplace_back([&] {
            for (int i = 0; i < kQuickCalls; ++i) {
                auto result = HookClient::send(request("Stop"), paths, kSecret, 5, 30);
                if (result.ok() && result.response->output.stdoutText == "Stop") ++quickAnswered;
            }
        });
    for (auto& thread : quick) thread.join();
    EXPECT_EQ(quickAnswered, kQuickClients * kQuickCalls);
    // Nothing was released yet, so the 6 * 20 = 120 quick answers came beside the held calls, not
    // after them.
    EXPECT_EQ(heldAnswered, 0);

    latch.release();
    for (auto& thread : held) thread.join();
    EXPECT_EQ(heldAnswered, kHeld);
    EXPECT_TRUE(server.waitUntilIdle(10));
    server.stop();
    EXPECT_TRUE(server.waitUntilIdle(10)) << "every idle worker ends once stopped";
}

TEST(HookServerConcurrency, StopsAndStartsWhileCallsArrive) {
    constexpr int kClients = 4;
    TempDir home;
    QuillaroPaths paths(home.path());
    ASSERT_TRUE(paths.ensureDirectories().ok());
    HookServer server(paths, kSecret, [](const HookRequest& r, const ClientProbe&) {
        return HookResponse{HookOutput{r.event, 0}};
    });
    ASSERT_TRUE(server.start().ok());

    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&] {
            while (!done) {
                // Each call is answered, or finds the server stopped: never a wrong answer, never a hang.
                auto result = HookClient::send(request("Stop"), paths, kSecret, 1, 5);
                // The conditional picks one of the two counters and the increment applies to that
                // one. A failed call counts in neither, as the server may just be stopped.
                if (result.ok()) (result.response->output.stdoutText == "Stop" ? answered : wrong)++;
            }
        });
    for (int round = 0; round < 10; ++round) {
        const int before = answered;
        // Waiting for a further answer before each stop makes the stops land among calls that are
        // getting through, not on a server nobody has reached.
        EXPECT_TRUE(eventually([&] { return answered > before; }));
        server.stop();
        ASSERT_TRUE(server.start().ok());
    }
    // Set before the joins, since the clients loop until they see it; each one first finishes the
    // call it is in.
    done = true;
    for (auto& thread : clients) thread.join();
    EXPECT_EQ(wrong, 0);
    server.stop();
    EXPECT_TRUE(server.waitUntilIdle(10));
}

}  // namespace
}  // namespace quillaro
