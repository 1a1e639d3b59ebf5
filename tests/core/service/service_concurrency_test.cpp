// Many held calls at once, answered, interrupted, abandoned and finally
// released by a stop, from several threads.
#include <gtest/gtest.h>

#include "service_fixture.h"

namespace quillaro::testing {
namespace {

class ServiceConcurrency : public ServiceTest {};

TEST_F(ServiceConcurrency, EveryHeldCallEndsOnceWhateverEndsIt) {
    constexpr int kChats = 24;
    std::vector<HeldCall> calls;
    for (int i = 0; i < kChats; ++i) {
        std::string id = "c" + std::to_string(i);
        calls.push_back(callInBackground(hookRequest(
            "claude", "PermissionRequest",
            R"({"session_id":")" + id + R"(","hook_event_name":"PermissionRequest","tool_name":"Bash",)"
            R"("tool_input":{"command":"make"}})")));
    }
    waitForPending(kChats);

    // Four ways to end a hold, each on its own thread; the last quarter is left to stop().
    std::vector<std::thread> enders;
    enders.emplace_back([&] {
        for (int i = 0; i < kChats; i += 4) service->answerPermission(SessionKey{AgentKind::claude, "c" + std::to_string(i)}, true);
    });
    enders.emplace_back([&] {
        for (int i = 1; i < kChats; i += 4) call("claude", "Interrupt",
                                                   R"({"session_id":"c)" + std::to_string(i) + R"(","hook_event_name":"Interrupt"})");
    });
    enders.emplace_back([&] {
        for (int i = 2; i < kChats; i += 4) calls[i].connection->hangUp();
    });
    enders.emplace_back([&] {
        for (int k = 0; k < 50; ++k) {
            service->pendingRequests();
            service->store().snapshot();
        }
    });
    for (auto& t : enders) t.join();
    for (int i = 0; i < kChats; ++i)
        if (i % 4 != 3) calls[i].answer.wait();
    service->stop();

    const std::string allowed =
        R"({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}})";
    for (int i = 0; i < kChats; ++i)
        EXPECT_EQ(calls[i].answer.get().stdoutText, i % 4 == 0 ? allowed : "") << "chat " << i;
    EXPECT_TRUE(service->pendingRequests().empty());
}

}  // namespace
}  // namespace quillaro::testing
