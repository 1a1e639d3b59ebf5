// The chats' reads under many callers at once (also run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/service/chat_reads.h"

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
                reads.async(key, [&, chat, i] {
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
                while (asking) reads.async(key, [&] { ++done; });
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

}  // namespace
}  // namespace quillaro
