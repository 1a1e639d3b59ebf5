#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/model/session_store.h"

namespace quillaro {
namespace {

// Hook threads apply events and hold requests for their chats while a reader
// takes snapshots and a pruner runs; every change is reported once, and the
// chats end consistent.
TEST(SessionStoreConcurrencyTest, ManyWritersAndAReader) {
    ManualClock clock;
    SessionStore store(clock);
    std::atomic<int> reports{0};
    store.onChange = [&](const StoreChange& change) {
        ++reports;
        (void)store.session(change.key);  // callbacks may read the store again
    };

    constexpr int kThreads = 8, kEvents = 300;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            for (const Session& s : store.snapshot()) {
                EXPECT_LE(s.timeline.size(), SessionStore::timelineLimit);
                EXPECT_EQ(s.status == SessionStatus::needsPermission, !s.pending.empty());
            }
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            SessionKey key{AgentKind::codex, "chat-" + std::to_string(t % 4)};
            for (int i = 0; i < kEvents; ++i) {
                AgentEvent e;
                e.agent = key.agent;
                e.sessionId = key.id;
                e.kind = i % 2 ? EventKind::toolFinished : EventKind::toolStarted;
                e.receivedAt = clock.now() + i;
                e.title = "step";
                store.apply(e);
                if (i % 50 == 0) {
                    PendingRequest r{UUID::random(), PendingKind::permission, "p", std::nullopt, 0, 1};
                    store.addPending(r, key);
                    store.resolvePending(r.id, key, SessionStore::Outcome::allowed());
                }
            }
            store.prune(1e9);
        });
    }
    for (auto& w : writers) w.join();
    done = true;
    reader.join();

    auto chats = store.snapshot();
    ASSERT_EQ(chats.size(), 4u);
    for (const Session& s : chats) {
        EXPECT_EQ(s.timeline.size(), SessionStore::timelineLimit);
        EXPECT_TRUE(s.pending.empty());
    }
    // Each apply reports once; each add and resolve once.
    EXPECT_EQ(reports.load(), kThreads * kEvents + kThreads * (kEvents / 50) * 2);
}

}  // namespace
}  // namespace quillaro
