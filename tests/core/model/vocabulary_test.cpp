/*
 * Fixes the names, order, equality and stored JSON of the small value types that the model is
 * built on. fromRaw and rawValue turn enumerators into text and back, while toJSON and fromJSON do
 * the same for agent maps and session keys. Reading is strict: an unknown name or a wrong shape
 * gives a failure, not a default. A changed spelling would therefore make earlier stored text
 * unreadable.
 */
#include <gtest/gtest.h>

#include "core/model/agent_event.h"
#include "core/model/agent_kind.h"
#include "core/model/decision.h"
#include "core/model/hook_output.h"
#include "core/model/session_key.h"
#include "core/model/session_status.h"

namespace quillaro {
namespace {

TEST(AgentKindTest, StoredNamesAreExactAndOrdered) {
    EXPECT_EQ(fromRaw<AgentKind>("antigravity"), AgentKind::antigravity);
    // Matching is exact: a capital letter, a trailing blank or an empty text gives no agent.
    for (const char* text : {"Claude", "claude ", "", "gemini"}) EXPECT_FALSE(fromRaw<AgentKind>(text)) << text;
    // This stops the test on a wrong count, since the lines below index four entries and the loop
    // reads displays by the same index.
    ASSERT_EQ(kAllAgents.size(), 4u);
    EXPECT_EQ(kAllAgents[0], AgentKind::claude);
    EXPECT_EQ(kAllAgents[1], AgentKind::codex);
    EXPECT_EQ(kAllAgents[2], AgentKind::cursor);
    EXPECT_EQ(kAllAgents[3], AgentKind::antigravity);
    const char* displays[] = {"Claude Code", "Codex", "Cursor", "Antigravity"};
    for (size_t i = 0; i < kAllAgents.size(); ++i) {
        EXPECT_EQ(cliName(kAllAgents[i]), rawValue(kAllAgents[i]));
        EXPECT_EQ(displayName(kAllAgents[i]), displays[i]);
    }
}

TEST(AgentKindTest, AgentMapIsAnAlternatingArray) {
    std::map<AgentKind, bool> map{{AgentKind::cursor, true}, {AgentKind::antigravity, false}};
    // The pairs follow the map's key order, which puts cursor before antigravity, so they are not
    // alphabetical.
    JSONValue json = toJSON(map);
    EXPECT_EQ(json.compact(), R"(["cursor",true,"antigravity",false])");
    std::map<AgentKind, bool> back;
    ASSERT_TRUE(fromJSON(json, back));
    EXPECT_EQ(back, map);
    // A later pair replaces an earlier one; odd lengths and unknown names fail.
    ASSERT_TRUE(fromJSON(*JSONValue::parse(R"(["codex",true,"codex",false])"), back));
    EXPECT_EQ(back, (std::map<AgentKind, bool>{{AgentKind::codex, false}}));
    EXPECT_FALSE(fromJSON(*JSONValue::parse(R"(["codex"])"), back));
    EXPECT_FALSE(fromJSON(*JSONValue::parse(R"(["Codex",true])"), back));
    // An object with agent names as keys is refused; only the alternating array is read.
    EXPECT_FALSE(fromJSON(*JSONValue::parse(R"({"codex":true})"), back));
}

TEST(EnumNamesTest, EveryEnumerationReadsBackItsNames) {
    for (EventKind kind : allCases<EventKind>()) EXPECT_EQ(fromRaw<EventKind>(rawValue(kind)), kind);
    // Adding or removing an event kind fails here until the number is changed.
    EXPECT_EQ(allCases<EventKind>().size(), 13u);
    EXPECT_EQ(rawValue(EventKind::permissionRequested), "permissionRequested");
    EXPECT_EQ(fromRaw<DecisionType>("reply"), DecisionType::reply);
    EXPECT_FALSE(fromRaw<DecisionType>("Reply"));
}

TEST(SessionStatusTest, LabelsAndNeedsYou) {
    // Only a permission request and a wait for a reply need the user; an error does not.
    struct Row { SessionStatus status; const char* label; bool needsYou; };
    Row rows[] = {
        {SessionStatus::working, "Working", false},
        {SessionStatus::needsPermission, "Needs permission", true},
        {SessionStatus::waitingReply, "Waiting for reply", true},
        {SessionStatus::finished, "Finished", false},
        {SessionStatus::idle, "Idle", false},
        {SessionStatus::error, "Error", false},
        {SessionStatus::ended, "Ended", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(label(row.status), row.label);
        EXPECT_EQ(needsYou(row.status), row.needsYou) << row.label;
        EXPECT_EQ(fromRaw<SessionStatus>(rawValue(row.status)), row.status);
    }
}

TEST(DecisionTest, EqualityComparesCaseAndPayload) {
    // A denial without a message is not the same as one with an empty message, so the missing
    // message has to survive as such.
    EXPECT_NE(Decision::deny(), Decision::deny(std::string()));
    EXPECT_EQ(Decision::deny("no"), Decision::deny("no"));
    EXPECT_EQ(Decision::reply("a"), Decision::reply("a"));
    EXPECT_NE(Decision::reply("a"), Decision::reply("b"));
    EXPECT_EQ(Decision::allow(), Decision::allow());
    EXPECT_NE(Decision::allow(), Decision::letStop());
    EXPECT_NE(Decision::letStop(), Decision::timeout());
    EXPECT_TRUE(Decision::timeout().is<Decision::Timeout>());
}

TEST(HookOutputTest, SilentIsEmptyWithExitZero) {
    EXPECT_EQ(HookOutput::silent(), (HookOutput{"", 0}));
    // The exit code takes part in equality: the same empty text with code 2 is a different output.
    EXPECT_NE(HookOutput::silent(), (HookOutput{"", 2}));
}

TEST(SessionKeyTest, StoredFormRoundTripsAndNeedsBothMembers) {
    SessionKey key{AgentKind::codex, "abc-1"};
    EXPECT_EQ(toJSON(key).compact(), R"({"agent":"codex","id":"abc-1"})");
    SessionKey back;
    ASSERT_TRUE(fromJSON(toJSON(key), back));
    EXPECT_EQ(back, key);
    EXPECT_FALSE(fromJSON(*JSONValue::parse(R"({"agent":"codex"})"), back));
    EXPECT_FALSE(fromJSON(*JSONValue::parse(R"({"agent":"gpt","id":"x"})"), back));
    // Two keys built separately but equal must hash alike, or lookups in unordered containers
    // would miss them.
    EXPECT_EQ(std::hash<SessionKey>()(key), std::hash<SessionKey>()(SessionKey{AgentKind::codex, "abc-1"}));
}

}  // namespace
}  // namespace quillaro
