// Every hook call of every agent, read from one fixture file per case under
// fixtures/adapters/<agent>/: the event it becomes (or none), its hold, and
// the exact answer to each decision.
//
// A case file holds "event" (the helper's --event argument), "payload",
// "expect" (null when the call is not recorded) and "answers". In "expect",
// title, detail, toolName, projectPath, transcriptPath, model,
// workingFolder and description must be absent unless listed; sessionId defaults to "s1" and
// hookEvent to "event".
// "answers" maps a decision ("none", "allow", "deny", "deny:MESSAGE",
// "reply:TEXT", "letStop", "timeout") to the printed answer: a string is the
// exact text, an object stands for its compact form.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "core/hook/adapters.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

const fs::path kCases = fs::path(QV_FIXTURES_DIR) / "adapters";

std::vector<fs::path> allCases() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kCases))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<std::string> optionalText(const JSONValue& object, std::string_view key) {
    const JSONValue* v = object.get(key);
    if (!v || v->isNull()) return std::nullopt;
    return v->stringValue() ? std::optional<std::string>(*v->stringValue()) : std::string("<not a text>");
}

std::optional<Decision> decisionNamed(const std::string& name) {
    if (name == "none") return std::nullopt;
    if (name == "allow") return Decision::allow();
    if (name == "deny") return Decision::deny();
    if (name == "letStop") return Decision::letStop();
    if (name == "timeout") return Decision::timeout();
    if (name.starts_with("deny:")) return Decision::deny(name.substr(5));
    if (name.starts_with("reply:")) return Decision::reply(name.substr(6));
    ADD_FAILURE() << "unknown decision " << name;
    return std::nullopt;
}

class AdapterCaseTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(AdapterCaseTest, ReadsAndAnswersTheCall) {
    auto file = JSONValue::parseData(testing::readTextFile(GetParam()));
    ASSERT_TRUE(file.ok()) << file.error().message;
    const std::string agentName = GetParam().parent_path().filename().string();
    auto agent = fromRaw<AgentKind>(agentName);
    ASSERT_TRUE(agent) << agentName;
    const std::string event = *file->get("event")->stringValue();
    const JSONValue& expect = *file->get("expect");

    ManualClock clock(1'750'000'000.5);
    const AgentAdapter& adapter = Adapters::adapter(*agent);
    auto parsed = adapter.parse(event, Payload(*file->get("payload")), clock);
    if (expect.isNull()) {
        EXPECT_FALSE(parsed) << "read as " << rawValue(parsed->event.kind);
        return;
    }
    ASSERT_TRUE(parsed) << "not read";
    const AgentEvent& e = parsed->event;
    EXPECT_EQ(e.agent, *agent);
    EXPECT_EQ(rawValue(e.kind), *expect.get("kind")->stringValue());
    const std::string hold = *expect.get("hold")->stringValue();
    EXPECT_EQ(rawValue(e.decisionType), hold);  // the hold and the decision type share their names
    EXPECT_EQ(e.needsDecision, hold != "none");
    EXPECT_EQ(static_cast<int>(parsed->hold), static_cast<int>(e.decisionType));
    // The helper waits long only for what may be held.
    if (parsed->hold != HoldKind::none && e.hookEvent == event) {
        EXPECT_TRUE(adapter.mayHold(event));
    }
    EXPECT_EQ(e.sessionId, optionalText(expect, "sessionId").value_or("s1"));
    EXPECT_EQ(e.hookEvent, optionalText(expect, "hookEvent").value_or(event));
    EXPECT_EQ(e.receivedAt, 1'750'000'000.5);
    EXPECT_EQ(e.title, optionalText(expect, "title"));
    EXPECT_EQ(e.detail, optionalText(expect, "detail"));
    EXPECT_EQ(e.toolName, optionalText(expect, "toolName"));
    EXPECT_EQ(e.projectPath, optionalText(expect, "projectPath"));
    EXPECT_EQ(e.transcriptPath, optionalText(expect, "transcriptPath"));
    EXPECT_EQ(e.model, optionalText(expect, "model"));
    EXPECT_EQ(parsed->workingFolder, optionalText(expect, "workingFolder"));
    EXPECT_EQ(parsed->description, optionalText(expect, "description"));

    const JSONValue* answers = file->get("answers");
    ASSERT_TRUE(answers && answers->isObject()) << "a recorded case lists its answers";
    for (const auto& [decision, answer] : *answers->objectPairs()) {
        HookOutput out = adapter.output(*parsed, decisionNamed(decision));
        std::string expected = answer.isString() ? *answer.stringValue() : answer.compact();
        EXPECT_EQ(out.stdoutText, expected) << "decision " << decision;
        EXPECT_EQ(out.exitCode, 0) << "decision " << decision;
    }
}

std::string caseName(const ::testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.parent_path().filename().string() + "_" + info.param.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AdapterCaseTest, ::testing::ValuesIn(allCases()), caseName);

TEST(AdaptersTest, EachAgentHasItsOwnAdapter) {
    for (AgentKind agent : kAllAgents) EXPECT_EQ(Adapters::adapter(agent).kind(), agent);
}

// What the helper prints when it cannot ask the application, and which
// events it does not wait on. Event names are whole and case-sensitive.
TEST(AdaptersTest, FailSafeAnswersAndFireAndForgetEvents) {
    struct Row { AgentKind agent; const char* event; const char* failSafe; bool fireAndForget; };
    const Row rows[] = {
        {AgentKind::claude, "PreToolUse", "", false},
        {AgentKind::claude, "PermissionRequest", "", false},
        {AgentKind::claude, "Stop", "", false},
        {AgentKind::claude, "SessionEnd", "", true},
        {AgentKind::claude, "Interrupt", "", true},
        {AgentKind::claude, "sessionEnd", "", false},
        {AgentKind::claude, "NoSuchEvent", "", false},
        {AgentKind::codex, "SessionEnd", "", true},
        {AgentKind::codex, "Interrupt", "", true},
        {AgentKind::codex, "PermissionRequest", "", false},
        {AgentKind::cursor, "beforeReadFile", R"({"permission":"allow"})", false},
        {AgentKind::cursor, "subagentStart", R"({"permission":"allow"})", false},
        {AgentKind::cursor, "beforeShellExecution", R"({"permission":"ask"})", false},
        {AgentKind::cursor, "preToolUse", R"({"permission":"ask"})", false},
        {AgentKind::cursor, "beforeMCPExecution", R"({"permission":"ask"})", false},
        {AgentKind::cursor, "stop", "{}", false},
        {AgentKind::cursor, "sessionEnd", "{}", true},
        {AgentKind::cursor, "SessionEnd", "{}", false},
        {AgentKind::cursor, "BeforeShellExecution", "{}", false},
        {AgentKind::antigravity, "PreToolUse", R"({"decision":"ask"})", false},
        {AgentKind::antigravity, "Stop", R"({"decision":"stop"})", false},
        {AgentKind::antigravity, "SessionStart", "{}", false},
        {AgentKind::antigravity, "preToolUse", "{}", false},
    };
    for (const Row& row : rows) {
        const AgentAdapter& adapter = Adapters::adapter(row.agent);
        EXPECT_EQ(adapter.failSafe(row.event), (HookOutput{row.failSafe, 0})) << cliName(row.agent) << " " << row.event;
        EXPECT_EQ(adapter.isFireAndForget(row.event), row.fireAndForget) << cliName(row.agent) << " " << row.event;
    }
}

// The events whose helper waits as long as the user may take; every other
// call gets a short deadline. Every held fixture case above is among them.
TEST(AdaptersTest, EventsTheServiceMayHold) {
    const std::map<AgentKind, std::set<std::string>> held{
        {AgentKind::claude, {"PermissionRequest", "Stop"}},
        {AgentKind::codex, {"PermissionRequest", "Stop"}},
        {AgentKind::cursor, {"beforeShellExecution", "beforeMCPExecution", "stop"}},
        {AgentKind::antigravity, {"PreToolUse", "Stop"}},
    };
    const char* events[] = {"PreToolUse", "PostToolUse", "PermissionRequest", "Stop", "SessionStart", "SessionEnd",
                            "UserPromptSubmit", "Notification", "beforeShellExecution", "beforeMCPExecution",
                            "beforeReadFile", "preToolUse", "stop", "sessionEnd", "PreInvocation", "permissionrequest"};
    for (const auto& [agent, names] : held)
        for (const char* event : events)
            EXPECT_EQ(Adapters::adapter(agent).mayHold(event), names.contains(event)) << cliName(agent) << " " << event;
}

}  // namespace
}  // namespace quillaro
