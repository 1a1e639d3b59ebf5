// One answer across processes: a real quillaro-hook held by the service of
// a store in a temporary home, the chat found on the panel's sessions page
// by its row and opened, the permission allowed, and the helper printing
// Claude's allow.
#include <gtest/gtest.h>

#include <QTest>

#include <future>

#include "app/panel/panel_card.h"
#include "app/panel/session_row.h"
#include "app/panel/sessions_page.h"
#include "app/store/listed_chats.h"
#include "e2e/child_process.h"
#include "panel_fixture.h"

namespace quillaro::app {
namespace {


TEST_F(PanelTest, AHeldPermissionOpenedFromItsRowAndAllowedReachesTheHelper) {
    auto started = service->start();
    ASSERT_TRUE(started.ok()) << started.error().message;
    AppStore& s = open();
    // Claude holds its permission requests through this event.
    auto run = hook("PermissionRequest",
                    R"({"session_id":"held-chat","hook_event_name":"PermissionRequest","cwd":"/home/u/shop",)"
                    R"("tool_name":"Bash","tool_input":{"command":"npm run build"}})");
    const SessionKey key{AgentKind::claude, "held-chat"};
    ASSERT_TRUE(eventually([&] { return listed(key) && listed(key)->status == SessionStatus::needsPermission; }));

    PanelCard card(s, navigator, {}, {.scheduler = &scheduler, .clock = &clock});
    navigator.onChange = [&] { card.stateChanged(); };
    card.resize(440, 540);
    card.show();
    navigator.navigate(Route::sessions(), true);
    scheduler.advance(2);
    auto* page = dynamic_cast<SessionsPage*>(card.page());
    ASSERT_NE(page, nullptr);
    SessionRow* row = nullptr;
    for (auto* button : page->findChildren<QAbstractButton*>())
        if (auto* r = dynamic_cast<SessionRow*>(button); r && r->chat() == listed(key)->id) row = r;
    ASSERT_NE(row, nullptr);
    // Its digit key is 1: the first of the listed chats.
    EXPECT_EQ(listedChats(s.sessions()).front()->id, row->chat());
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    EXPECT_EQ(navigator.route(), Route::session(listed(key)->id));

    // What the permission card's Allow and the Return key do.
    EXPECT_TRUE(s.decide(navigator.route().chat, true));
    const HookRun result = run.get();
    EXPECT_EQ(result.out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(eventually([&] { return listed(key) && listed(key)->status != SessionStatus::needsPermission; }));
}

}  // namespace
}  // namespace quillaro::app
