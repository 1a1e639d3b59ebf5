/*
 * Checks how BackgroundWork::isInternal tells an agent's own runs from the user's chats, given one
 * event and the home folder. A helper builds the events, a table pairs them with the expected
 * verdict, and one loop compares the two, printing agent, session id, folder and detail when a row
 * fails.
 */
#include "core/service/background_work.h"

#include <gtest/gtest.h>

namespace quillaro {
namespace {

// The defaults give a working event without detail, so rows about folders or session ids stay
// short and rows about prompt text pass both.
AgentEvent event(AgentKind agent, std::string id, std::optional<std::string> folder,
                 EventKind kind = EventKind::working, std::optional<std::string> detail = std::nullopt) {
    AgentEvent e;
    e.agent = agent;
    e.sessionId = std::move(id);
    e.projectPath = std::move(folder);
    e.kind = kind;
    e.detail = std::move(detail);
    return e;
}

TEST(BackgroundWork, RecognisesTheAgentsOwnRuns) {
    const std::string home = "/home/a";
    // Near misses pin the edges. "/home/a/.codexx" begins with the same characters as
    // "/home/a/.codex" but is another folder, so a plain string prefix test would fail. A known
    // prompt opening counts from its first character and in a userPrompt event, not in
    // toolStarted.
    struct Case {
        AgentEvent event;
        bool internal;
    } cases[] = {
        {event(AgentKind::codex, "s", "/home/a/.codex/memories"), true},
        {event(AgentKind::codex, "s", "/home/a/.codex"), true},
        {event(AgentKind::codex, "s", "/home/a/.codexx"), false},
        {event(AgentKind::codex, "s", "/home/a/.codex-tools/x"), false},
        {event(AgentKind::codex, "s", "/"), true},
        {event(AgentKind::codex, "s", "/home/a/project"), false},
        {event(AgentKind::codex, "s", std::nullopt), false},
        {event(AgentKind::codex, "s", "/home/a/project", EventKind::userPrompt, "## Memory Writing Agent\nwrite"), true},
        {event(AgentKind::codex, "s", std::nullopt, EventKind::userPrompt, "# Overview\n\nGenerate 0 to 3 ideas"), true},
        {event(AgentKind::codex, "s", std::nullopt, EventKind::userPrompt, "# Overview\nGenerate 0 to 3 ideas"), false},
        {event(AgentKind::codex, "s", std::nullopt, EventKind::userPrompt, "Consolidate the supplied rollout summaries."), true},
        {event(AgentKind::codex, "s", "/home/a/project", EventKind::toolStarted, "## Memory Writing Agent"), false},
        {event(AgentKind::codex, "s", std::nullopt, EventKind::userPrompt, " ## Memory Writing Agent"), false},
        {event(AgentKind::cursor, "draft-123", "/home/a/p"), true},
        {event(AgentKind::cursor, "123-draft-", "/home/a/p"), false},
        {event(AgentKind::claude, "s", "/"), false},
        {event(AgentKind::claude, "draft-1", "/home/a/.codex"), false},
        {event(AgentKind::antigravity, "draft-1", "/"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackgroundWork::isInternal(c.event, home), c.internal)
            << rawValue(c.event.agent) << " " << c.event.sessionId << " " << c.event.projectPath.value_or("-") << " "
            << c.event.detail.value_or("-");
}

}  // namespace
}  // namespace quillaro
