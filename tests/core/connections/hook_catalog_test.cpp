/*
 * Pins down the catalog of hook entries: which events each agent gets and in what order, their
 * timeouts, the shell command they run and how an entry is recognised later as Quillaro's. The
 * specs drive installing, installedEvents() gives the names that may be found in a file, and
 * isOurs() ties the two together by looking for the helper's name in the command. The lists are
 * written out by hand, so any change to the catalog shows up here.
 */
#include <gtest/gtest.h>

#include "core/connections/hook_catalog.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {
namespace {

// Reduces specs to their event names and keeps the order, which the tests below compare.
std::vector<std::string> events(const std::vector<HookSpec>& specs) {
    std::vector<std::string> names;
    for (const auto& spec : specs) names.push_back(spec.event);
    return names;
}

TEST(HookCatalogTest, EntriesPerAgentInOrder) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(events(HookCatalog::specs(AgentKind::claude, true)),
              (Names{"SessionStart", "UserPromptSubmit", "SessionEnd", "PreToolUse", "PostToolUse",
                     "PermissionRequest", "Stop", "Notification", "PreCompact", "PostCompact"}));
    EXPECT_EQ(events(HookCatalog::specs(AgentKind::codex, true)),
              (Names{"SessionStart", "UserPromptSubmit", "SessionEnd", "PreToolUse", "PostToolUse",
                     "PermissionRequest", "Stop", "PreCompact", "PostCompact", "Interrupt"}));
    EXPECT_EQ(events(HookCatalog::specs(AgentKind::cursor, true)),
              (Names{"sessionStart", "sessionEnd", "beforeShellExecution", "beforeMCPExecution", "postToolUse",
                     "afterAgentResponse", "preCompact", "preToolUse", "stop"}));
    // With gating off, Cursor loses exactly beforeShellExecution and beforeMCPExecution, going
    // from nine entries to seven. The other agents ignore the flag.
    EXPECT_EQ(events(HookCatalog::specs(AgentKind::cursor, false)),
              (Names{"sessionStart", "sessionEnd", "postToolUse", "afterAgentResponse", "preCompact", "preToolUse",
                     "stop"}));
    EXPECT_EQ(events(HookCatalog::specs(AgentKind::antigravity, true)),
              (Names{"SessionStart", "PreInvocation", "PostToolUse", "Stop"}));
    for (AgentKind agent : {AgentKind::claude, AgentKind::codex, AgentKind::antigravity})
        EXPECT_EQ(HookCatalog::specs(agent, false), HookCatalog::specs(agent, true)) << cliName(agent);
}

TEST(HookCatalogTest, OnlyWaitingEntriesCarryTheLongTimeoutAndOnlyCursorStopHasExtra) {
    for (AgentKind agent : kAllAgents) {
        for (const auto& spec : HookCatalog::specs(agent, true)) {
            SCOPED_TRACE(std::string(cliName(agent)) + " " + spec.event);
            EXPECT_FALSE(spec.matcher);
            // The equality works both ways: an entry that waits must have the long timeout, and
            // one that does not wait must not have it.
            EXPECT_EQ(spec.waitsForUser, spec.timeoutSeconds == HookCatalog::userWaitTimeout);
            bool cursorStop = agent == AgentKind::cursor && spec.event == "stop";
            EXPECT_EQ(spec.extra.empty(), !cursorStop);
        }
    }
    // back() is the "stop" entry, which comes last in Cursor's list.
    auto cursor = HookCatalog::specs(AgentKind::cursor, false);
    ASSERT_EQ(cursor.back().extra.size(), 1u);
    EXPECT_EQ(cursor.back().extra[0].key, "loop_limit");
    EXPECT_TRUE(cursor.back().extra[0].value.isNull());
    // Index 2 is SessionEnd for both agents, so these two lines break if the order of the list
    // changes.
    EXPECT_EQ(HookCatalog::specs(AgentKind::codex, true)[2].timeoutSeconds, 2);
    EXPECT_EQ(HookCatalog::specs(AgentKind::claude, true)[2].timeoutSeconds, 5);
}

// installedEvents() takes no gating flag and returns the full nine names, so gate entries in a
// file are still known when gating is off.
TEST(HookCatalogTest, InstalledEventsIncludeCursorGatesWhateverTheGating) {
    auto cursor = HookCatalog::installedEvents(AgentKind::cursor);
    EXPECT_EQ(cursor.size(), 9u);
    EXPECT_TRUE(cursor.count("beforeShellExecution"));
    EXPECT_TRUE(cursor.count("beforeMCPExecution"));
    EXPECT_EQ(HookCatalog::installedEvents(AgentKind::antigravity),
              (std::set<std::string>{"PostToolUse", "PreInvocation", "SessionStart", "Stop"}));
}

// Inside single quotes the shell takes everything literally, so a quote in the path has to close
// the word, add an escaped quote and open it again: it's becomes 'it'\''s'. The optional fourth
// argument is quoted the same way and put in front as QUILLARO_HOME.
TEST(HookCatalogTest, CommandQuotesThePathAsOneShellWord) {
    EXPECT_EQ(HookCatalog::command(QuillaroPaths("/home/Ann Lee").helperPath(), AgentKind::claude, "PreToolUse"),
              "'/home/Ann Lee/.local/share/quillaro/bin/quillaro-hook' --agent claude --event PreToolUse");
    EXPECT_EQ(HookCatalog::command("/tmp/it's here/quillaro-hook", AgentKind::antigravity, "Stop"),
              "'/tmp/it'\\''s here/quillaro-hook' --agent antigravity --event Stop");
    EXPECT_EQ(HookCatalog::command("/q/bin/quillaro-hook", AgentKind::codex, "Stop", "/srv/it's"),
              "QUILLARO_HOME='/srv/it'\\''s' '/q/bin/quillaro-hook' --agent codex --event Stop");
}

// The match is a case-sensitive search within the string, so even an echo that mentions the name
// counts. With a duplicate key the first one decides: 1 is not a string, so the matching second
// "command" is not considered.
TEST(HookCatalogTest, IsOursLooksAtTheFirstCommandString) {
    struct Row { const char* json; bool ours; };
    const Row rows[] = {
        {R"({"type":"command","command":"'/x/bin/quillaro-hook' --agent claude --event Stop"})", true},
        {R"({"command":"echo mentions quillaro-hook too"})", true},
        {R"({"command":"echo Quillaro-Hook"})", false},
        {R"({"command":["quillaro-hook"]})", false},
        {R"({"command":42})", false},
        {R"({"command":1,"command":"quillaro-hook"})", false},
        {R"({"type":"command"})", false},
        {R"("quillaro-hook")", false},
        {R"(["quillaro-hook"])", false},
    };
    for (const auto& row : rows) EXPECT_EQ(isOurs(*JSONValue::parse(row.json)), row.ours) << row.json;
}

}  // namespace
}  // namespace quillaro
