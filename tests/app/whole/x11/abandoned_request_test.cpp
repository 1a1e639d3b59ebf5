// A held request whose agent stopped waiting: one helper killed, another
// left behind by the agent's own time-out for its hook (which ends only the
// shell the helper runs in). Each request leaves Quillaro, its notification
// closes and its chat says what happened.
#include <gtest/gtest.h>

#include <signal.h>

#include "app/whole/x11/notifying_app.h"

namespace quillaro::testing {
namespace {

class WholeAppAbandoned : public NotifyingApp {
protected:
    // The saved chat `id`, once it waits for nothing and its last words are `last`.
    bool savedAs(const std::string& id, const std::string& last) {
        auto saved = JSONValue::parseData(savedChats(whole.paths));
        if (!saved.ok() || !saved->arrayValue()) return false;
        for (const JSONValue& chat : *saved->arrayValue()) {
            if (*chat.get("key")->get("id")->stringValue() != id) continue;
            const JSONValue* pending = chat.get("pending");
            const auto* timeline = chat.get("timeline")->arrayValue();
            return (!pending || pending->arrayValue()->empty()) && !timeline->empty() &&
                   *timeline->back().get("text")->stringValue() == last &&
                   *chat.get("status")->stringValue() != "needsPermission";
        }
        return false;
    }
};

TEST_F(WholeAppAbandoned, ARequestNobodyWaitsForLeavesEveryViewAndItsNotificationCloses) {
    HookCall killed = whole.sample("claude", "PermissionRequest.json", "killed", "npm run deploy");
    auto first = server.next("notify", 30);
    ASSERT_TRUE(first);
    const std::string helper = kHookHelper;
    HookCall timedOut({"/bin/sh", "-c", "'" + helper + "' --agent claude --event PermissionRequest"},
                      {{"HOME", whole.home.path().string()}},
                      WholeApp::samplePayload("claude", "PermissionRequest.json", "timed-out", "npm run build"));
    auto second = server.next("notify", 30);
    ASSERT_TRUE(second);

    killed.signal(SIGKILL);
    timedOut.signal(SIGTERM);  // the shell only, as the agent's time-out does
    std::set<int64_t> closed;
    for (int i = 0; i < 2; ++i)
        if (auto close = server.next("close", 30)) closed.insert(*close->get("id")->int64Value());
    EXPECT_EQ(closed, (std::set<int64_t>{*first->get("id")->int64Value(), *second->get("id")->int64Value()}));
    EXPECT_TRUE(eventually([&] { return savedAs("killed", "Claude Code stopped waiting for an answer"); }, 20));
    EXPECT_TRUE(eventually([&] { return savedAs("timed-out", "Claude Code stopped waiting for an answer"); }, 20));
    EXPECT_TRUE(timedOut.ended()) << "the helper left behind has left";
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
