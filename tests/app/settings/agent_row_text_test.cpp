/*
 * Pins the exact wording an agent's row shows, by calling the static text functions with fixed
 * inputs, so no page, store or settings file is needed.
 */
#include "app/settings/agent_row_text.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

// Under 45 seconds, negative ages included, reads as just now; past that the age is cut down, not
// rounded: 3599 s is 59.98 minutes and shows 59.
TEST(AgentRowTextTest, HeardTextsCountWholeUnitsDroppingTheRest) {
    const Date now = 1'700'000'000;
    const std::vector<std::pair<double, QString>> cases = {
        {0, "Heard just now"},
        {44.9, "Heard just now"},
        {-30, "Heard just now"},  // a clock a little ahead
        {45, "Last heard 0 min ago"},
        {59, "Last heard 0 min ago"},
        {60, "Last heard 1 min ago"},
        {3599, "Last heard 59 min ago"},
        {3600, "Last heard 1 h ago"},
        {86399, "Last heard 23 h ago"},
        {86400, "Last heard 1 d ago"},
        {10 * 86400 + 5, "Last heard 10 d ago"},
    };
    // The age is streamed because every case fails on this same line.
    for (const auto& [ago, text] : cases) EXPECT_EQ(AgentRowText::heard(Agent::claude, now - ago, now), text) << ago;
    EXPECT_EQ(AgentRowText::heard(Agent::cursor, std::nullopt, now), "Nothing heard yet \u00b7 start a chat in Cursor");
}

// The counts are literals, so a change to an agent's hook list has to be matched here and in the
// page tests that wait for "10 hooks".
TEST(AgentRowTextTest, StatusTextsCountTheAgentsHooks) {
    EXPECT_EQ(AgentRowText::status(Agent::claude, ConnectionState::connected), "Connected \u00b7 10 hooks");
    EXPECT_EQ(AgentRowText::status(Agent::codex, ConnectionState::connected), "Connected \u00b7 10 hooks");
    EXPECT_EQ(AgentRowText::status(Agent::cursor, ConnectionState::connected), "Connected \u00b7 9 hooks");
    EXPECT_EQ(AgentRowText::status(Agent::antigravity, ConnectionState::connected), "Connected \u00b7 4 hooks");
    EXPECT_EQ(AgentRowText::status(Agent::claude, ConnectionState::disconnected), "Not connected");
    EXPECT_EQ(AgentRowText::status(Agent::codex, ConnectionState::hooksDisabled), "Hooks are turned off in Codex");
    EXPECT_EQ(AgentRowText::status(Agent::antigravity, ConnectionState::notInstalled),
              "Install Antigravity to connect it");
    EXPECT_EQ(AgentRowText::badge(Agent::cursor), "Cu");
    // The page test expects this same sentence after a refused change, along with an untouched
    // file.
    EXPECT_EQ(AgentRowText::failure(Agent::codex),
              "Couldn't change Codex's hooks. Your settings were left as they were.");
}

}  // namespace
}  // namespace quillaro::app
