/*
 * Checks the state, evidence and notes that the connection manager reports for an agent, and the
 * JSON line made from them. A typical test creates the agent's folder with install(), writes the
 * hooks with connect(), edits a file by hand and asks for status() again. The fixture keeps one
 * manager for the whole test, so a changed answer shows that status() looks at the disk anew and
 * not at what connect() left in memory. Reasons and notes are compared as full sentences, so
 * rewording them in the manager means changing them here too.
 */
#include "core/connections/connection_status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "connection_test_home.h"

namespace quillaro {
namespace {

using testing::readTextFile;
using testing::writeTextFile;
namespace fs = std::filesystem;

// The one note expected for Codex after connect(), whatever config.toml says. A Codex that is
// merely detected has no notes.
const char* kCodexNote =
    "Codex needs your OK once. Start codex and choose \"Trust all and continue\", or type /hooks and trust Quillaro's hooks.";

class ConnectionStatusTest : public testing::ConnectionTestHome {};

// install() creates only the folder, so Codex is detected while its hooks file does not exist yet:
// disconnected, not notInstalled.
TEST_F(ConnectionStatusTest, WithoutTheSystemsHooksDetectionDecides) {
    install(AgentKind::codex);
    auto all = manager().allStatuses();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].state, ConnectionState::notInstalled());
    // The whole struct is compared: evidence is shortened to "~", while the settings path stays
    // absolute.
    EXPECT_EQ(all[1], (ConnectionStatus{AgentKind::codex, ConnectionState::disconnected(), {"~/.codex"},
                                        settings(AgentKind::codex).string(), {}}));
    EXPECT_EQ(all[3].kind, AgentKind::antigravity);

    // A file of the user's without the system's entries.
    writeTextFile(settings(AgentKind::codex), R"({"hooks":{}})");
    EXPECT_EQ(manager().status(AgentKind::codex, true).state, ConnectionState::disconnected());
}

// Broken JSON must not pass for "no hooks", which would read as disconnected. The state carries
// the reason, and the file keeps its bytes.
TEST_F(ConnectionStatusTest, UnreadableFileIsReportedWithItsSentenceEvenWhenNotDetected) {
    writeTextFile(settings(AgentKind::claude), "{oops");
    auto status = manager().status(AgentKind::claude, true);
    auto* unreadable = status.state.as<ConnectionState::Unreadable>();
    ASSERT_TRUE(unreadable);
    // Only the start and end of the sentence are fixed; the parser's own message stands between
    // them and may change freely.
    EXPECT_TRUE(unreadable->reason.starts_with("Quillaro can't safely read " + settings(AgentKind::claude).string() +
                                               " (it isn't valid JSON \u2014 "));
    EXPECT_TRUE(unreadable->reason.ends_with("), so it left the file alone."));
    EXPECT_TRUE(status.notes.empty());
    EXPECT_EQ(readTextFile(settings(AgentKind::claude)), "{oops");
}

// Evidence stays empty throughout, yet the state moves from connected to needsReconnect and back,
// so the entries found in the file outrank detection.
TEST_F(ConnectionStatusTest, HooksInTheFileDecideOverDetection) {
    // Antigravity's settings file does not sit in a folder that detection looks at.
    writeTextFile(settings(AgentKind::antigravity), "{}");
    ASSERT_TRUE(manager().connect(AgentKind::antigravity, true).ok());
    auto status = manager().status(AgentKind::antigravity, true);
    EXPECT_TRUE(status.evidence.empty());
    EXPECT_EQ(status.state, ConnectionState::connected());

    // One event gone, then the helper not runnable.
    auto document = *JSONValue::parse(readTextFile(settings(AgentKind::antigravity)));
    // get() hands back a pointer into the document, so the removal changes the very value that is
    // written out next.
    document.get("quillaro")->remove("PreInvocation");
    writeTextFile(settings(AgentKind::antigravity), document.pretty());
    EXPECT_EQ(manager().status(AgentKind::antigravity, true).state, ConnectionState::needsReconnect({"PreInvocation"}));
    ::chmod(paths.helperPath().c_str(), 0644);
    // Mode 0644 takes away the execute bits and leaves the content alone. "helper" is listed after
    // the missing events, and the comparison depends on that order.
    EXPECT_EQ(manager().status(AgentKind::antigravity, true).state,
              ConnectionState::needsReconnect({"PreInvocation", "helper"}));
    ASSERT_TRUE(manager().connect(AgentKind::antigravity, true).ok());
    // Reconnecting mends both, although the copy's bytes were right.
    EXPECT_EQ(manager().status(AgentKind::antigravity, true).state, ConnectionState::connected());
}

// The hooks stay installed in all these cases; only a switch beside them changes. Such a switch
// must give hooksDisabled with its reason, not disconnected or needsReconnect.
TEST_F(ConnectionStatusTest, SwitchesOfTheAgentsTurnTheHooksOff) {
    for (AgentKind agent : kAllAgents) {
        install(agent);
        ASSERT_TRUE(manager().connect(agent, true).ok());
    }
    const fs::path toml = home() / ".codex/config.toml";
    // A null toml stands for the long key built below. No reason means connected; with a reason,
    // cannotTell chooses between "can't tell" and "turned off".
    struct Row { const char* toml; std::optional<std::string> reason; bool cannotTell = false; };
    // Either of the two keys being false is enough, so hooks = true with codex_hooks = false is
    // still off. The row with the triple-quoted note expects connected, because its "hooks =
    // false" is text inside a string; a plain search for that line would get it wrong.
    const Row rows[] = {
        {"[features]\nhooks = false\n",
         "Hooks are turned off in ~/.codex/config.toml ([features] hooks = false). Set it to true."},
        {"[features]\nhooks = true\ncodex_hooks = false\n",
         "Hooks are turned off in ~/.codex/config.toml ([features] codex_hooks = false). Set it to true."},
        {"[features]\r\nhooks = false\r\n",
         "Hooks are turned off in ~/.codex/config.toml ([features] hooks = false). Set it to true."},
        {"features = { codex_hooks = false }\n",
         "Hooks are turned off in ~/.codex/config.toml ([features] codex_hooks = false). Set it to true."},
        // A value of the wrong kind is neither on nor off.
        {"[features]\nhooks = \"true\"\n",
         "[features] hooks in ~/.codex/config.toml is neither true nor false, so Quillaro can't tell whether Codex "
         "runs its hooks. If Codex starts, they are on.",
         true},
        {"[features]\nnote = \"\"\"\nhooks = false\n\"\"\"\n", std::nullopt},
        // What the real Codex 0.171 reads as TOML 1.1: each as the file it is.
        {"x = {\n  a = 1, # one\n  b = \"\\e\\x41\",\n}\n[features]\nhooks = false\n",
         "Hooks are turned off in ~/.codex/config.toml ([features] hooks = false). Set it to true."},
        {"x = 07:32\ny = 1979-05-27T07:32Z\nz = 1979-05-27 07:32\n[features]\nhooks = false\n",
         "Hooks are turned off in ~/.codex/config.toml ([features] hooks = false). Set it to true."},
        {"\xEF\xBB\xBF[features]\nhooks = false\n",
         "Hooks are turned off in ~/.codex/config.toml ([features] hooks = false). Set it to true."},
        // What cannot be read is not "off": a key of 300,000 parts (585 KB) among them.
        {nullptr,
         "Quillaro can't read ~/.codex/config.toml (line 2: a key has more than 128 parts), so it can't tell "
         "whether Codex runs its hooks. If Codex starts, they are on.",
         true},
        {"[features]\nhooks = true\n[features]\n",
         "Quillaro can't read ~/.codex/config.toml (line 3: the table [features] is defined twice), so it can't tell "
         "whether Codex runs its hooks. If Codex starts, they are on.",
         true},
    };
    std::string longKey = "[features]\n";
    // The first round adds "a" and the other 299,999 add ".a", so the key is 1 + 2 × 299,999 =
    // 599,999 characters long.
    for (int i = 0; i < 300'000; ++i) longKey += i ? ".a" : "a";
    longKey += " = true\n";
    for (const auto& row : rows) {
        writeTextFile(toml, row.toml ? row.toml : longKey);
        auto status = manager().status(AgentKind::codex, true);
        // Turned off, the state also gives the setting that turns them on again.
        const std::string key = row.reason && row.reason->find("codex_hooks") != std::string::npos ? "codex_hooks" : "hooks";
        EXPECT_EQ(status.state, !row.reason      ? ConnectionState::connected()
                                : row.cannotTell ? ConnectionState::cannotTell(*row.reason)
                                                 : ConnectionState::hooksDisabled(*row.reason, "[features]\n" + key + " = true"))
            << (row.toml ? row.toml : "the long key");
        // The note does not depend on the state: it is there for connected, hooksDisabled and
        // cannotTell alike.
        EXPECT_EQ(status.notes, (std::vector<std::string>{kCodexNote}));
    }

    auto claude = *JSONValue::parse(readTextFile(settings(AgentKind::claude)));
    // This switch sits at the top level of Claude's settings, outside the hook entries. The
    // expected state has a reason but no setting to paste, unlike the Codex rows.
    claude.set("disableAllHooks", JSONValue::boolean(true));
    writeTextFile(settings(AgentKind::claude), claude.pretty());
    EXPECT_EQ(manager().status(AgentKind::claude, true).state,
              ConnectionState::hooksDisabled("Hooks are turned off in Claude Code's settings (disableAllHooks)."));

    auto antigravity = *JSONValue::parse(readTextFile(settings(AgentKind::antigravity)));
    // Antigravity's switch lives inside Quillaro's own block, next to the event entries, which
    // remain in place.
    antigravity.get("quillaro")->set("enabled", JSONValue::boolean(false));
    writeTextFile(settings(AgentKind::antigravity), antigravity.pretty());
    auto status = manager().status(AgentKind::antigravity, true);
    EXPECT_EQ(status.state, ConnectionState::hooksDisabled(
                                "Quillaro's hooks are switched off in Antigravity's hooks.json (enabled: false)."));
    EXPECT_TRUE(status.notes.empty());
}

// Codex's config.toml far larger than any real one (sparse, 2 GiB) is not
// read: whether Codex runs its hooks can't be told, at once.
TEST_F(ConnectionStatusTest, ACodexConfigTooLargeIsNotRead) {
    install(AgentKind::codex);
    ASSERT_TRUE(manager().connect(AgentKind::codex, true).ok());
    const fs::path toml = home() / ".codex/config.toml";
    // truncate() does not create a file, so an empty one has to exist first.
    writeTextFile(toml, "");
    // The shift is done in off_t because 2 << 30 is 2,147,483,648, one more than a 32-bit int can
    // hold.
    ASSERT_EQ(::truncate(toml.c_str(), off_t(2) << 30), 0);
    EXPECT_EQ(manager().status(AgentKind::codex, true).state,
              ConnectionState::cannotTell("Quillaro can't read ~/.codex/config.toml (it is larger than 16 MiB, more than "
                                          "a settings file ever holds), so it can't tell whether Codex runs its hooks. "
                                          "If Codex starts, they are on."));
}

// The text is compared as a whole, which fixes the order of the keys and shows that an empty notes
// list is still written as [].
TEST_F(ConnectionStatusTest, StatusAsOneJSONLine) {
    ConnectionStatus status{AgentKind::cursor, ConnectionState::needsReconnect({"stop", "helper"}), {"~/.cursor"},
                            "/h/.cursor/hooks.json", {}};
    EXPECT_EQ(toJSON(status).compact(),
              R"({"agent":"cursor","state":"needsReconnect","missing":["stop","helper"],"evidence":["~/.cursor"],)"
              R"("configPath":"/h/.cursor/hooks.json","notes":[]})");
    // The optional keys follow the state: "missing" comes with needsReconnect and "reason" with
    // unreadable, while connected has no "reason" key at all, not even a null one.
    status.state = ConnectionState::unreadable("Why.");
    EXPECT_EQ(toJSON(status).get("reason")->compact(), R"("Why.")");
    status.state = ConnectionState::connected();
    EXPECT_EQ(toJSON(status).get("state")->compact(), R"("connected")");
    EXPECT_FALSE(toJSON(status).get("reason"));
}

}  // namespace
}  // namespace quillaro
