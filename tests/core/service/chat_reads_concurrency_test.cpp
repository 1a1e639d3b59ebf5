// The chats' reads under many callers at once (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/service/chat_reads.h"
#include "support/eventually.h"

namespace quillaro {
namespace {

// Calls of many chats ask for reads at once: each chat's run one at a time
// in the order asked, no more than the bound run together, and a wait for
// what was asked finds it all done.
TEST(ChatReadsConcurrency, EachChatsReadsRunInOrderAndAFewAtOnce) {
    constexpr int kChats = 12;
    constexpr int kReads = 150;
    ChatReads reads("qv.test.reads");
    std::mutex mutex;
    std::map<int, std::vector<int>> ran;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::vector<std::atomic<bool>> reading(kChats);
    std::atomic<bool> overlapped{false};

    std::vector<std::thread> callers;
    for (int chat = 0; chat < kChats; ++chat)
        callers.emplace_back([&, chat] {
            const SessionKey key{AgentKind::claude, "chat-" + std::to_string(chat)};
            for (int i = 0; i < kReads; ++i)
                reads.async(key, [&, chat, i](CallGate&) {
                    if (reading[chat].exchange(true)) overlapped = true;
                    const int now = ++running;
                    for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
                    }
                    if (i % 25 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    {
                        std::lock_guard lock(mutex);
                        ran[chat].push_back(i);
                    }
                    --running;
                    reading[chat] = false;
                });
        });
    for (auto& caller : callers) caller.join();
    reads.waitForQueued();

    EXPECT_FALSE(overlapped) << "two reads of one chat ran together";
    EXPECT_LE(mostAtOnce, int(ChatReads::kThreads));
    std::lock_guard lock(mutex);
    for (int chat = 0; chat < kChats; ++chat) {
        ASSERT_EQ(ran[chat].size(), size_t(kReads)) << chat;
        for (int i = 0; i < kReads; ++i) ASSERT_EQ(ran[chat][i], i) << chat;
    }
}

// The service stops while calls still ask for reads: those not begun are
// dropped, those running end first, and a caller waiting for them returns.
TEST(ChatReadsConcurrency, AStopWhileReadsAreAskedEndsThemAll) {
    for (int round = 0; round < 20; ++round) {
        ChatReads reads("qv.test.stop");
        std::atomic<bool> asking{true};
        std::atomic<int> done{0};
        std::vector<std::thread> callers;
        for (int chat = 0; chat < 6; ++chat)
            callers.emplace_back([&, chat] {
                const SessionKey key{AgentKind::codex, std::to_string(chat)};
                while (asking) reads.async(key, [&](CallGate&) { ++done; });
            });
        std::thread waiter([&] { reads.waitForQueued(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        reads.stop();
        asking = false;
        for (auto& caller : callers) caller.join();
        waiter.join();
        reads.stop();
        reads.waitForQueued();  // nothing is left to wait for
    }
}

// A read that never ends (a file on a hung mount) holds up its own chat's
// reads only, and a stop waits for it no longer than a moment; when it
// returns at last, the gate it is given is closed, so it touches nothing of
// an owner that went meanwhile.
TEST(ChatReadsConcurrency, AStuckReadHoldsUpItsOwnChatAndNoStop) {
    struct Stuck {
        std::promise<void> back;
        std::shared_future<void> isBack = back.get_future().share();
        std::atomic<int> passesAfter{-1};
    };
    auto stuck = std::make_shared<Stuck>();
    auto reads = std::make_unique<ChatReads>("qv.test.stuck");
    const SessionKey hung{AgentKind::claude, "hung"};
    reads->async(hung, [stuck](CallGate& owner) {
        stuck->isBack.wait();
        stuck->passesAfter = bool(owner.enter());
    });
    std::atomic<bool> hungChatAgain{false};
    reads->async(hung, [&](CallGate&) { hungChatAgain = true; });
    std::atomic<int> others{0};
    for (int chat = 0; chat < 20; ++chat)
        reads->async({AgentKind::codex, std::to_string(chat)}, [&](CallGate& owner) {
            if (auto pass = owner.enter()) ++others;
        });
    EXPECT_TRUE(testing::eventually([&] { return others == 20; }));
    EXPECT_FALSE(hungChatAgain);

    const auto start = std::chrono::steady_clock::now();
    reads.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::duration<double>(ChatReads::kStopWait + 1));
    stuck->back.set_value();
    EXPECT_TRUE(testing::eventually([&] { return stuck->passesAfter != -1; }));
    EXPECT_EQ(stuck->passesAfter, 0);
    EXPECT_FALSE(hungChatAgain);
}

// More chats' reads stick than there are threads (transcripts on a hung
// mount): once found stuck, they hold up no other chat's reads, a wait for
// what was asked does not wait for them, and each is told once. A stuck
// chat is not read again: what waited behind its read is dropped, and what
// is asked of it is not taken. Once its read returns, it is read as ever.
TEST(ChatReadsConcurrency, ReadsStuckOnSomeChatsHoldUpNoOtherChat) {
    constexpr int kStuck = int(ChatReads::kThreads) + 2;
    struct Mount {
        std::promise<void> back;
        std::shared_future<void> isBack = back.get_future().share();
        std::atomic<int> waiting{0};
    };
    auto mount = std::make_shared<Mount>();
    std::mutex toldMutex;
    std::map<std::string, int> told;
    ChatReads reads("qv.test.hung", [&](const SessionKey& key) {
        std::lock_guard lock(toldMutex);
        ++told[key.id];
    });
    // Whatever fails, the mount comes back before the reads go.
    struct Unstick {
        std::shared_ptr<Mount> mount;
        ~Unstick() {
            if (mount->isBack.wait_for(std::chrono::seconds(0)) != std::future_status::ready) mount->back.set_value();
        }
    } unstick{mount};
    auto hung = [](int chat) { return SessionKey{AgentKind::claude, "hung-" + std::to_string(chat)}; };
    std::atomic<int> droppedRan{0};
    for (int chat = 0; chat < kStuck; ++chat) {
        EXPECT_TRUE(reads.async(hung(chat), [mount](CallGate&) {
            ++mount->waiting;
            mount->isBack.wait();
        }));
        reads.async(hung(chat), [&](CallGate&) { ++droppedRan; });
    }
    std::atomic<int> others{0};
    for (int chat = 0; chat < 10; ++chat)
        reads.async({AgentKind::codex, std::to_string(chat)}, [&](CallGate& owner) {
            if (auto pass = owner.enter()) ++others;
        });
    // The callers' timer looks for reads stuck.
    EXPECT_TRUE(testing::eventually(
        [&] {
            reads.lookForStuck();
            return others == 10 && mount->waiting == kStuck;
        },
        30));
    reads.waitForQueued();
    {
        std::lock_guard lock(toldMutex);
        EXPECT_EQ(told.size(), size_t(kStuck));
        for (const auto& [chat, times] : told) EXPECT_EQ(times, 1) << chat;
    }
    EXPECT_FALSE(reads.async(hung(0), [&](CallGate&) { ++droppedRan; })) << "a stuck chat read again";
    EXPECT_FALSE(reads.asyncUnlessBusy(hung(1), [&](CallGate&) { ++droppedRan; }));

    mount->back.set_value();
    std::atomic<bool> readAgain{false};
    EXPECT_TRUE(testing::eventually([&] { return reads.async(hung(0), [&](CallGate&) { readAgain = true; }); }));
    reads.waitForQueued();
    EXPECT_TRUE(readAgain);
    EXPECT_EQ(droppedRan, 0);
    std::lock_guard lock(toldMutex);
    EXPECT_EQ(told.size(), size_t(kStuck)) << "told again";
}

}  // namespace
}  // namespace quillaro
