/*
 * Tests how the Cursor and Antigravity editors add Quillaro's entries to a parsed settings
 * document, find them again and take them out. Installing goes through installAll(), which picks
 * the editor by agent and feeds it the catalog's specs; the other operations are called on the two
 * editors below. No file is touched: a document goes in and a new one comes out, with nullopt
 * standing for a missing file. Key order is checked as well as content, because users' files
 * should keep their layout.
 */
#include "core/connections/antigravity_editor.h"
#include "core/connections/cursor_editor.h"
#include "editor_test_support.h"

namespace quillaro {
namespace {

using testing::installAll;
using testing::keys;
using testing::ourCommand;
using testing::parsed;
using Names = std::vector<std::string>;

const CursorEditor cursor;
const AntigravityEditor antigravity;

TEST(CursorEditorTest, InstallIntoMissingFile) {
    JSONValue doc = *installAll(AgentKind::cursor, std::nullopt);
    // keys() returns names in document order, so this also requires "version" to come before
    // "hooks".
    EXPECT_EQ(keys(doc), (Names{"version", "hooks"}));
    EXPECT_EQ(*doc.get("version"), JSONValue::integer(1));
    Names expected;
    // The expected names come from the catalog, so a new event needs no change here, but the
    // editor has to write them in catalog order.
    for (const auto& spec : HookCatalog::specs(AgentKind::cursor, true)) expected.push_back(spec.event);
    EXPECT_EQ(keys(*doc.get("hooks")), expected);
    // The command is pasted into the JSON without escaping. That works because the path under
    // /home/u brings in no double quote or backslash. "loop_limit" is an explicit null, taken from
    // the spec's extra members.
    EXPECT_EQ(*doc.get("hooks")->get("stop"),
              parsed(R"([{"command":")" + ourCommand(AgentKind::cursor, "stop") + R"(","timeout":90000,"loop_limit":null}])"));
    EXPECT_EQ(*doc.get("hooks")->get("sessionStart"),
              parsed(R"([{"command":")" + ourCommand(AgentKind::cursor, "sessionStart") + R"(","timeout":10}])"));
}

// A missing "version" goes in front, while "hooks" and "extra" keep their order after it.
TEST(CursorEditorTest, UsersEntryStaysFirstAndVersionIsAddedFirst) {
    JSONValue doc = parsed(R"({"hooks":{"stop":[{"command":"./my-stop.sh"}]},"extra":true})");
    JSONValue out = *installAll(AgentKind::cursor, doc);
    EXPECT_EQ(keys(out), (Names{"version", "hooks", "extra"}));
    // This reference points into out, so out has to stay alive and unchanged while stop is used.
    const auto& stop = *out.get("hooks")->get("stop")->arrayValue();
    ASSERT_EQ(stop.size(), 2u);
    EXPECT_EQ(stop[0], parsed(R"({"command":"./my-stop.sh"})"));
    EXPECT_TRUE(isOurs(stop[1]));
    // Installing over an installed document must change nothing; otherwise each reconnect would
    // add a second copy of the entry.
    EXPECT_EQ(*installAll(AgentKind::cursor, out), out);
    // An existing version is never changed.
    EXPECT_EQ(*installAll(AgentKind::cursor, parsed(R"({"version":2})"))->get("version"), JSONValue::integer(2));
}

// remove() does not restore the missing file: "version" and an empty "hooks" stay behind.
// isEmptyShell() is what recognises such a leftover as holding nothing of the user's.
TEST(CursorEditorTest, RemoveKeepsVersionAndAnEmptyHooksObject) {
    JSONValue onlyOurs = *installAll(AgentKind::cursor, std::nullopt);
    JSONValue removed = cursor.remove(onlyOurs);
    EXPECT_EQ(removed, parsed(R"({"version":1,"hooks":{}})"));
    EXPECT_TRUE(cursor.isEmptyShell(removed));
    EXPECT_TRUE(cursor.isEmptyShell(parsed(R"({"version":1})")));
    EXPECT_TRUE(cursor.isEmptyShell(parsed("[]")));
    // One foreign key is enough to make the document the user's, and so is an event name with an
    // empty list under it.
    EXPECT_FALSE(cursor.isEmptyShell(parsed(R"({"version":1,"hooks":{},"other":0})")));
    EXPECT_FALSE(cursor.isEmptyShell(parsed(R"({"version":1,"hooks":{"stop":[]}})")));
    EXPECT_TRUE(cursor.installedEvents(removed).empty());
    EXPECT_EQ(cursor.installedEvents(onlyOurs), HookCatalog::installedEvents(AgentKind::cursor));
}

TEST(CursorEditorTest, WrongShapes) {
    auto array = installAll(AgentKind::cursor, parsed("[]"));
    ASSERT_FALSE(array.ok());
    EXPECT_EQ(array.error().message, "hooks.json is not the shape Quillaro expects, so it was left untouched.");
    // An array in place of the "hooks" object and a string in place of an event's list give the
    // same error. Overwriting either would lose the user's value.
    for (const char* json : {R"({"hooks":[]})", R"({"version":1,"hooks":{"stop":"my-own-value"}})"}) {
        auto hooks = installAll(AgentKind::cursor, parsed(json));
        ASSERT_FALSE(hooks.ok()) << json;
        EXPECT_EQ(hooks.error().message,
                  "The \"hooks\" section is not the shape Quillaro expects, so it was left untouched.");
    }
}

// The old block is replaced as a whole but keeps its place between "zeta" and "alpha": "Old"
// disappears, and enabled goes from false to true, so installing also switches the hooks back on.
TEST(AntigravityEditorTest, InstallWritesOneBlockAndLeavesOtherKeysAlone) {
    JSONValue doc = parsed(R"({"zeta":{"PreToolUse":[]},"quillaro":{"enabled":false,"Old":[1]},"alpha":[1,2]})");
    JSONValue out = *installAll(AgentKind::antigravity, doc);
    EXPECT_EQ(keys(out), (Names{"zeta", "quillaro", "alpha"}));
    EXPECT_EQ(*out.get("zeta"), *doc.get("zeta"));
    const JSONValue& block = *out.get("quillaro");
    EXPECT_EQ(keys(block), (Names{"enabled", "SessionStart", "PreInvocation", "PostToolUse", "Stop"}));
    EXPECT_EQ(*block.get("enabled"), JSONValue::boolean(true));
    // PostToolUse wraps its handler in a group with a matcher, while Stop below lists the handler
    // directly. Code that searches for entries has to handle both forms.
    EXPECT_EQ(*block.get("PostToolUse"),
              parsed(R"([{"matcher":"*","hooks":[{"type":"command","command":")" +
                     ourCommand(AgentKind::antigravity, "PostToolUse") + R"(","timeout":10}]}])"));
    EXPECT_EQ(*block.get("Stop"), parsed(R"([{"type":"command","command":")" +
                                         ourCommand(AgentKind::antigravity, "Stop") + R"(","timeout":90000}])"));
    EXPECT_EQ(antigravity.installedEvents(out), HookCatalog::installedEvents(AgentKind::antigravity));
    // Removal drops the whole "quillaro" key, leaving no empty block behind.
    EXPECT_EQ(antigravity.remove(out), parsed(R"({"zeta":{"PreToolUse":[]},"alpha":[1,2]})"));

    auto refused = installAll(AgentKind::antigravity, parsed("\"text\""));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "hooks.json is not the shape Quillaro expects, so it was left untouched.");
}

TEST(AntigravityEditorTest, DisabledReasonAndInstalledEventsReadTheBlock) {
    EXPECT_EQ(antigravity.disabledReason(parsed(R"({"quillaro":{"enabled":false}})")),
              "Quillaro's hooks are switched off in Antigravity's hooks.json (enabled: false).");
    // Only the boolean false switches the hooks off. The string "false", a missing key and a block
    // that is an array give no reason.
    for (const char* json : {R"({"quillaro":{"enabled":true}})", R"({"quillaro":{"enabled":"false"}})",
                             R"({"quillaro":{}})", "{}", R"({"quillaro":[]})"})
        EXPECT_FALSE(antigravity.disabledReason(parsed(json))) << json;

    // Bare handlers and grouped ones both count; "enabled" never does.
    JSONValue mixed = parsed(R"({"quillaro":{"enabled":[{"command":"quillaro-hook"}],
        "A":[{"command":"quillaro-hook"}],"B":[{"matcher":"*","hooks":[{"command":"quillaro-hook"}]}],
        "C":[{"command":"mine"}],"D":"quillaro-hook"}})");
    // "C" is left out because its command is someone else's, and "D" because its value is a bare
    // string, not a list of handlers.
    EXPECT_EQ(antigravity.installedEvents(mixed), (std::set<std::string>{"A", "B"}));
    EXPECT_TRUE(antigravity.isEmptyShell(parsed("{}")));
    EXPECT_FALSE(antigravity.isEmptyShell(parsed(R"({"other":1})")));
}

}  // namespace
}  // namespace quillaro
