#include <gtest/gtest.h>

#include <atomic>
#include <set>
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

// Writers race on one chat while readers hold its records: no change is
// lost (the one that stores second starts again from the other's record),
// and a record once shared never changes under its reader.
TEST(SessionStoreConcurrencyTest, RacingChangesToOneChatAreAllKept) {
    ManualClock clock;
    SessionStore store(clock);
    const SessionKey key{AgentKind::claude, "shared"};
    constexpr int kWriters = 4, kEvents = 40;  // 160 entries: within the timeline's 200
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            size_t seen = 0;
            while (!done) {
                SharedSession held = store.chat(key);
                if (!held) continue;
                const Session copy = *held;
                EXPECT_GE(held->timeline.size(), seen);  // records only move forward
                seen = held->timeline.size();
                for (const Session& s : store.snapshot()) EXPECT_LE(s.timeline.size(), SessionStore::timelineLimit);
                EXPECT_EQ(*held, copy);
            }
        });
    }
    std::vector<std::thread> writers;
    for (int t = 0; t < kWriters; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kEvents; ++i) {
                AgentEvent e;
                e.agent = key.agent;
                e.sessionId = key.id;
                e.kind = EventKind::toolFinished;
                e.receivedAt = clock.now();
                e.title = std::to_string(t) + "-" + std::to_string(i);
                store.apply(e);
                // Setters race with the events too: what they set stays.
                if (t == 0) store.setAgentPid(i, key);
                if (t == 1) store.setHost("host-" + std::to_string(i), key);
            }
        });
    }
    for (auto& w : writers) w.join();
    done = true;
    for (auto& r : readers) r.join();

    SharedSession last = store.chat(key);
    ASSERT_TRUE(last);
    std::set<std::string> titles;
    for (const TimelineItem& item : last->timeline) titles.emplace(item.text());
    EXPECT_EQ(last->timeline.size(), size_t{kWriters * kEvents});
    EXPECT_EQ(titles.size(), size_t{kWriters * kEvents});
    EXPECT_EQ(last->agentPid, kEvents - 1);
    EXPECT_EQ(last->hostApp, "host-" + std::to_string(kEvents - 1));
}

}  // namespace
}  // namespace quillaro
