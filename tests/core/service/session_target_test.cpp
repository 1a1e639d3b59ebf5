/*
 * Checks where a click on a chat leads, for chats that differ in agent, project folder, recorded
 * host and transcript. A helper builds each session, a table pairs it with the target expected,
 * and one loop resolves and compares them, naming the case that fails. A last check covers the
 * editor lookup on its own.
 */
#include "core/service/session_target.h"

#include <gtest/gtest.h>

namespace quillaro {
namespace {

Session chat(AgentKind agent, std::optional<std::string> project, std::optional<std::string> host,
             std::optional<std::string> transcript = std::nullopt) {
    Session session;
    session.key = {agent, "s1"};
    session.projectPath = std::move(project);
    session.hostApp = std::move(host);
    session.transcriptPath = std::move(transcript);
    return session;
}

TEST(SessionTargetTest, ResolvesAClickOnAChat) {
    using T = SessionTarget;
    struct Case {
        const char* name;
        Session session;
        SessionTarget expected;
    };
    // The same folder gives different targets by agent: with "/p" and a host, Cursor opens the
    // folder in that host, while Claude only activates it. Claude reveals the folder only when no
    // host is recorded.
    const Case cases[] = {
        {"cursor chat opens its folder in Cursor", chat(AgentKind::cursor, "/p", std::nullopt), {T::OpenFolder{"/p", "cursor"}}},
        {"a recorded host holds a Cursor chat", chat(AgentKind::cursor, "/p", "code"), {T::OpenFolder{"/p", "code"}}},
        {"editor without a folder is brought forward", chat(AgentKind::cursor, std::nullopt, std::nullopt), {T::Activate{"cursor"}}},
        {"antigravity chat", chat(AgentKind::antigravity, "/p", std::nullopt, "/home/u/.gemini/antigravity/brain/x.pb"),
         {T::OpenFolder{"/p", "antigravity"}}},
        {"a terminal host is ignored for Antigravity", chat(AgentKind::antigravity, "/p", "org.gnome.Terminal"),
         {T::OpenFolder{"/p", "antigravity"}}},
        {"claude in a terminal activates it", chat(AgentKind::claude, "/p", "kitty"), {T::Activate{"kitty"}}},
        {"claude without host reveals its folder", chat(AgentKind::claude, "/p", std::nullopt), {T::RevealFolder{"/p"}}},
        {"nothing to go to", chat(AgentKind::codex, std::nullopt, std::nullopt), {T::None{}}},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionTarget::resolve(c.session), c.expected) << c.name;
    // A recorded host of "code" does not give a Codex chat an editor.
    EXPECT_EQ(SessionTarget::editor(chat(AgentKind::codex, "/p", "code")), std::nullopt);
}

}  // namespace
}  // namespace quillaro
