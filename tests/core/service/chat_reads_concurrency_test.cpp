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

}  // namespace
}  // namespace quillaro
