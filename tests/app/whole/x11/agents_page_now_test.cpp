// The agents page shows the agents' files as they are now: Codex connected,
// its config.toml edited by hand while the page shows, and the row follows
// each edit without a click.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "core/connections/connection_manager.h"

namespace quillaro::testing {
namespace {

// Codex's switch on the agents page, in the row below Claude Code's (which
// has no hooks to connect here): while Codex has not been heard from, its
// row holds a note on trusting the hooks under its state.
constexpr int kCodexSwitch[] = {panelSpots::kClaudeSwitch[0], panelSpots::kClaudeSwitch[1] + 68};

TEST(WholeAppAgentsPage, CodexsRowFollowsItsConfigEditedWhileShown) {
    WholeApp whole;
    std::filesystem::create_directories(whole.home / ".codex");
    ASSERT_TRUE(ConnectionManager(whole.paths, std::nullopt, std::filesystem::path(kHookHelper))
                    .connect(AgentKind::codex, true));
    const auto config = whole.home / ".codex/config.toml";
    ASSERT_TRUE(whole.start());
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    // On the home page Claude Code's switch lies on the Agents card, which opens the agents page.
    const auto codex = panel->at(kCodexSwitch);
    ASSERT_TRUE(eventually(
        [&] {
            clickAt(panel->at(panelSpots::kClaudeSwitch));
            return eventually([&] { return switchOn(codex); }, 10);
        },
        30));

    // Each edit, then the file as Codex leaves it (its hooks on): the switch follows both.
    for (const char* edit : {"[features]\ncodex_hooks = false\n", "[features]\nhooks = true\n\n[features]\nweb_search = true\n"}) {
        SCOPED_TRACE(edit);
        writeTextFile(config, edit);
        EXPECT_TRUE(eventually([&] { return !switchOn(codex); }, 30));
        std::filesystem::remove(config);
        EXPECT_TRUE(eventually([&] { return switchOn(codex); }, 30));
    }
    EXPECT_EQ(whole.stop(), 0);
}

}  // namespace
}  // namespace quillaro::testing
