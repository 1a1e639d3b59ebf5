#include "core/connections/matcher_group_editor.h"

#include "editor_test_support.h"

namespace quillaro {
namespace {

using testing::installAll;
using testing::keys;
using testing::ourCommand;
using testing::parsed;
using Names = std::vector<std::string>;

const MatcherGroupEditor claude(AgentKind::claude);
const MatcherGroupEditor codex(AgentKind::codex);

TEST(MatcherGroupEditorTest, InstallIntoMissingFileWritesCatalogOrderThenStatusLine) {
    JSONValue doc = *installAll(AgentKind::claude, std::nullopt);
    EXPECT_EQ(keys(doc), (Names{"hooks", "statusLine"}));
    Names expected;
    for (const auto& spec : HookCatalog::specs(AgentKind::claude, true)) expected.push_back(spec.event);
    EXPECT_EQ(keys(*doc.get("hooks")), expected);
    EXPECT_EQ(*doc.get("hooks")->get("Stop"),
              parsed(R"([{"hooks":[{"type":"command","command":")" + ourCommand(AgentKind::claude, "Stop") +
                     R"(","timeout":90000}]}])"));
    EXPECT_EQ(*doc.get("statusLine"),
              parsed(R"({"type":"command","command":")" + ourCommand(AgentKind::claude, "StatusLine") + R"("})"));
    EXPECT_EQ(claude.installedEvents(doc), HookCatalog::installedEvents(AgentKind::claude));

    // Codex: no status line.
    EXPECT_EQ(keys(*installAll(AgentKind::codex, std::nullopt)), (Names{"hooks"}));
}

TEST(MatcherGroupEditorTest, UsersGroupKeepsItsPlaceAndOwnHandler) {
    JSONValue doc = parsed(R"({"model":"x","hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[
        {"type":"command","command":"'/old/quillaro-hook' --agent claude --event PreToolUse","timeout":3},
        {"type":"command","command":"my-linter"}]}],"Custom":[{"hooks":[]}]},"theme":"dark"})");
    JSONValue out = *installAll(AgentKind::claude, doc);
    EXPECT_EQ(keys(out), (Names{"model", "hooks", "theme", "statusLine"}));
    const auto& groups = *out.get("hooks")->get("PreToolUse")->arrayValue();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], parsed(R"({"matcher":"Bash","hooks":[{"type":"command","command":"my-linter"}]})"));
    EXPECT_EQ(*groups[1].get("hooks")->arrayValue()->at(0).get("command"),
              JSONValue::string(ourCommand(AgentKind::claude, "PreToolUse")));
    // Event keys with foreign groups keep their place; the rest follow in catalog order.
    Names hookKeys = keys(*out.get("hooks"));
    EXPECT_EQ(hookKeys[0], "PreToolUse");
    EXPECT_EQ(hookKeys[1], "Custom");
    EXPECT_EQ(hookKeys[2], "SessionStart");

    // Reinstalling gives the same document; removing gives back the user's.
    EXPECT_EQ(*installAll(AgentKind::claude, out), out);
    EXPECT_EQ(claude.remove(out), parsed(R"({"model":"x","hooks":{"PreToolUse":[{"matcher":"Bash","hooks":[
        {"type":"command","command":"my-linter"}]}],"Custom":[{"hooks":[]}]},"theme":"dark"})"));
}

TEST(MatcherGroupEditorTest, WrongShapesAreRefusedWithTheirSentence) {
    struct Row { AgentKind agent; const char* json; const char* message; };
    const Row rows[] = {
        {AgentKind::claude, "[]", "settings.json is not the shape Quillaro expects, so it was left untouched."},
        {AgentKind::codex, "[1]", "hooks.json is not the shape Quillaro expects, so it was left untouched."},
        {AgentKind::codex, R"({"hooks":[]})",
         "The \"hooks\" section is not the shape Quillaro expects, so it was left untouched."},
        {AgentKind::claude, R"({"hooks":"on"})",
         "The \"hooks\" section is not the shape Quillaro expects, so it was left untouched."},
        // A user's value under an event, not a list: never replaced by the system's list.
        {AgentKind::claude, R"({"hooks":{"Stop":"my-own-value"}})",
         "The \"hooks\" section is not the shape Quillaro expects, so it was left untouched."},
        {AgentKind::codex, R"({"hooks":{"Custom":[],"Stop":{"hooks":[]}}})",
         "The \"hooks\" section is not the shape Quillaro expects, so it was left untouched."},
    };
    for (const auto& row : rows) {
        auto result = installAll(row.agent, parsed(row.json));
        ASSERT_FALSE(result.ok()) << row.json;
        EXPECT_EQ(result.error().message, row.message);
    }
}

TEST(MatcherGroupEditorTest, RemoveTakesOutOnlyTheSystemsEntries) {
    // Only the system's hooks beside user keys: "hooks" goes.
    JSONValue ours = *installAll(AgentKind::codex, parsed(R"({"a":1})"));
    EXPECT_EQ(codex.remove(ours), parsed(R"({"a":1})"));
    // A status line of ours without "hooks" goes too.
    JSONValue statusOnly = parsed(R"({"statusLine":{"type":"command","command":"/x/quillaro-hook --event StatusLine"}})");
    EXPECT_EQ(claude.remove(statusOnly), parsed("{}"));
    // A user's status line survives install and remove, and none of ours is added.
    JSONValue userStatus = parsed(R"({"statusLine":{"type":"command","command":"my-status"}})");
    JSONValue installed = *installAll(AgentKind::claude, userStatus);
    EXPECT_EQ(*installed.get("statusLine"), *userStatus.get("statusLine"));
    EXPECT_EQ(claude.remove(installed), userStatus);
    // Values of other shapes are left alone.
    JSONValue odd = parsed(R"({"hooks":{"Stop":"x","PreToolUse":[3,{"hooks":"y"}]}})");
    EXPECT_EQ(claude.remove(odd), odd);
}

TEST(MatcherGroupEditorTest, InstalledEventsEmptyShellAndDisabledReason) {
    // Handlers directly in an event's list, without a group, do not count.
    JSONValue bare = parsed(R"({"hooks":{"Stop":[{"type":"command","command":"quillaro-hook"}],
        "PreToolUse":[{"hooks":[{"command":"quillaro-hook"}]}]}})");
    EXPECT_EQ(claude.installedEvents(bare), (std::set<std::string>{"PreToolUse"}));
    EXPECT_TRUE(claude.installedEvents(parsed(R"({"hooks":[]})")).empty());

    EXPECT_TRUE(claude.isEmptyShell(parsed("{}")));
    EXPECT_TRUE(claude.isEmptyShell(parsed("[]")));
    EXPECT_FALSE(claude.isEmptyShell(parsed(R"({"hooks":{}})")));

    EXPECT_EQ(claude.disabledReason(parsed(R"({"disableAllHooks":true})")),
              "Hooks are turned off in Claude Code's settings (disableAllHooks).");
    for (const char* json : {R"({"disableAllHooks":"true"})", R"({"disableAllHooks":false})", "{}", "[]"})
        EXPECT_FALSE(claude.disabledReason(parsed(json))) << json;
    EXPECT_FALSE(codex.disabledReason(parsed(R"({"disableAllHooks":true})")));
}

}  // namespace
}  // namespace quillaro
