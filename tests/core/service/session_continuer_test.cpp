#include "core/service/session_continuer.h"

#include <gtest/gtest.h>

#include <future>

#include "stand_in_agents.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::StandInAgents;
using Outcome = SessionContinuer::Outcome;

// The whole id has to have its agent's form: this one is accepted as it stands and refused with "
// --x" after it.
constexpr const char* kClaudeId = "3f2b8c1e-5a7d-4e2f-9b1c-0d6e8f4a2b7c";
constexpr const char* kCodexId = "0199a213-81c0-7800-8aa1-bbab2a035a53";

// Runs continueChat and waits for the run's end.
struct RunResult {
    Outcome outcome;
    // Absent both for a run that ended well and for one that never started, so the outcome has to
    // be checked as well.
    std::optional<std::string> error;
};

RunResult continueAndWait(const SessionContinuer& continuer, AgentKind agent, std::optional<std::string> sessionId,
                    std::optional<std::string> projectPath, const std::string& text) {
    // The callback holds its own reference, so the promise outlives an early return from here, and
    // the lambda stays copyable, which a std::promise held by value would prevent.
    auto ended = std::make_shared<std::promise<std::optional<std::string>>>();
    Outcome outcome = continuer.continueChat(agent, sessionId, projectPath, text,
                                             [ended](std::optional<std::string> error) { ended->set_value(error); });
    // A refused request has no run to end and its callback isn't called, so waiting on the future
    // would block for ever.
    if (!outcome.is<Outcome::Started>()) return {outcome, std::nullopt};
    return {outcome, ended->get_future().get()};
}

class SessionContinuerTest : public ::testing::Test {
protected:
    // Both tools begin signed in, so that a test states only what differs from that.
    SessionContinuerTest() {
        agents.installSignedIn();
    }

    StandInAgents agents;
    testing::TempDir project{"qv-project"};
};

// Whatever follows `--` is taken as text, so a message that begins with a dash can't become an
// option. The session id stands before it and has no such protection, which is why its form is
// checked separately.
TEST_F(SessionContinuerTest, ArgumentsEndOptionsBeforeTheMessage) {
    using Args = std::vector<std::string>;
    EXPECT_EQ(SessionContinuer::arguments(AgentKind::claude, kClaudeId, "go on"),
              (Args{"-p", "--resume", kClaudeId, "--", "go on"}));
    EXPECT_EQ(SessionContinuer::arguments(AgentKind::claude, std::nullopt, "go on"), (Args{"-p", "--", "go on"}));
    // Codex refuses to run outside a Git repository without this flag, and a chat's project
    // needn't be one.
    EXPECT_EQ(SessionContinuer::arguments(AgentKind::codex, kCodexId, "go on"),
              (Args{"exec", "resume", "--skip-git-repo-check", kCodexId, "--", "go on"}));
    EXPECT_EQ(SessionContinuer::arguments(AgentKind::codex, std::nullopt, "go on"),
              (Args{"exec", "--skip-git-repo-check", "--", "go on"}));
}

TEST_F(SessionContinuerTest, ContinuesACodexChatInItsProjectWithoutHolding) {
    // The message opens like an option and holds a shell substitution. It arrives as one unchanged
    // argument only if it follows `--` and no shell reads it.
    RunResult run = continueAndWait(agents.continuer(), AgentKind::codex, kCodexId, project.path().string(),
                              "--version is what I meant; $(rm -rf ~)");
    EXPECT_EQ(run.outcome, Outcome::started());
    EXPECT_EQ(run.error, std::nullopt);
    auto call = agents.lastCall(AgentKind::codex, "run");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"exec", "resume", "--skip-git-repo-check", kCodexId, "--",
                                                         "--version is what I meant; $(rm -rf ~)"}));
    // The temporary folder may be reached through a link, so its path is resolved before it is
    // compared with the folder the tool saw.
    EXPECT_EQ(call->workingFolder, fs::canonical(project.path()).string());
    EXPECT_EQ(call->noHold, "1");
    // The sign-in check before the run is not one of the system's runs.
    auto status = agents.lastCall(AgentKind::codex, "status");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->noHold, "unset");
}

TEST_F(SessionContinuerTest, StartsANewClaudeChatWithoutAWorkingFolderWhenTheProjectIsGone) {
    RunResult run = continueAndWait(agents.continuer(), AgentKind::claude, std::nullopt,
                              (project.path() / "gone").string(), "-h");
    EXPECT_EQ(run.outcome, Outcome::started());
    auto call = agents.lastCall(AgentKind::claude, "run");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->arguments, (std::vector<std::string>{"-p", "--", "-h"}));
    // A project folder that no longer exists is left out instead of failing the start, so the tool
    // inherits this process's own folder.
    EXPECT_EQ(call->workingFolder, fs::current_path().string());
}

TEST_F(SessionContinuerTest, ReportsHowARunEnded) {
    // Only the last 300 characters of a long output are kept, which here leaves exactly the z's
    // and none of the 700 a's.
    const std::string longOutput = std::string(700, 'a') + std::string(300, 'z');
    struct Case {
        const char* name;
        AgentKind agent;
        std::string out, err;
        int status;
        std::optional<std::string> error;
    };
    // Known phrases win over everything else: a signed-out text is an error even with exit status
    // 0, and an active writer becomes the still-open text. Otherwise a failed run reports its
    // error output first, then its standard output, with outer blanks trimmed. If only blanks
    // remain, a fixed sentence names the agent. A byte that isn't valid UTF-8, such as 0xFF,
    // becomes the replacement character, EF BF BD.
    const Case cases[] = {
        {"success", AgentKind::claude, "Done.\n", "", 0, std::nullopt},
        {"exit 0 but signed out", AgentKind::claude, "Not logged in · Please run /login\n", "", 0,
         SessionContinuer::notSignedIn(AgentKind::claude)},
        {"codex login hint", AgentKind::codex, "", "error: run `codex login` first\n", 1,
         SessionContinuer::notSignedIn(AgentKind::codex)},
        {"held elsewhere", AgentKind::codex, "", "Error: thread 42 already has an active writer\n", 1,
         SessionContinuer::stillOpen(AgentKind::codex)},
        {"error then output", AgentKind::claude, "partial answer\n", "  warning: boom\n", 2,
         "warning: boom\npartial answer"},
        {"long output", AgentKind::codex, longOutput, "", 1, std::string(300, 'z')},
        {"nothing said", AgentKind::codex, " \n\t\n", "", 1, "Codex stopped with an error."},
        {"invalid bytes", AgentKind::claude, "bad \xff byte", "", 1, "bad \xEF\xBF\xBD byte"},
    };
    for (const auto& c : cases) {
        agents.respond(c.agent, "run", c.out, c.err, c.status);
        RunResult run = continueAndWait(agents.continuer(), c.agent, std::nullopt, std::nullopt, "hi");
        EXPECT_EQ(run.outcome, Outcome::started()) << c.name;
        EXPECT_EQ(run.error, c.error) << c.name;
    }
}

TEST_F(SessionContinuerTest, SignInStates) {
    struct Case {
        const char* name;
        AgentKind agent;
        std::string output;
        int status;
        // Absent means that the tool's answer couldn't be understood. That differs from false,
        // because only false keeps a run from starting.
        std::optional<bool> signedIn;
    };
    // For Claude only a boolean loggedIn counts: false with exit status 1 is still a clear "signed
    // out", while "yes" in quotes or an array tells nothing. Codex answers in plain text, so both
    // the wording and the status count, and other text with status 0 means false, not absent.
    const Case cases[] = {
        {"claude in", AgentKind::claude, R"({"loggedIn": true, "authMethod": "claude.ai"})", 0, true},
        {"claude out, status not consulted", AgentKind::claude, R"({"loggedIn": false})", 1, false},
        {"claude not json", AgentKind::claude, "Usage: claude [options]", 0, std::nullopt},
        {"claude key not a boolean", AgentKind::claude, R"({"loggedIn": "yes"})", 0, std::nullopt},
        {"claude array", AgentKind::claude, "[true]", 0, std::nullopt},
        {"codex in", AgentKind::codex, "Logged in using ChatGPT\n", 0, true},
        {"codex failing status", AgentKind::codex, "Logged in? no\n", 1, false},
        {"codex other text", AgentKind::codex, "Using an API key\n", 0, false},
    };
    for (const auto& c : cases) {
        agents.respond(c.agent, "status", c.output, "", c.status);
        EXPECT_EQ(agents.continuer().isSignedIn(c.agent), c.signedIn) << c.name;
    }
}

TEST_F(SessionContinuerTest, TheSignInCheckDecidesWhetherARunStarts) {
    agents.respond(AgentKind::claude, "status", R"({"loggedIn": false})");
    EXPECT_EQ(agents.continuer().continueChat(AgentKind::claude, kClaudeId, std::nullopt, "hi", [](auto) {}),
              Outcome::unavailable(SessionContinuer::notSignedIn(AgentKind::claude)));
    // The signed-out text could also come from a run's output; no recorded run shows that the
    // check alone refused it.
    EXPECT_FALSE(agents.lastCall(AgentKind::claude, "run"));

    // A check that cannot be read lets the run go ahead.
    agents.respond(AgentKind::claude, "status", "not json");
    EXPECT_EQ(continueAndWait(agents.continuer(), AgentKind::claude, kClaudeId, std::nullopt, "hi").outcome,
              Outcome::started());
    EXPECT_TRUE(agents.lastCall(AgentKind::claude, "run"));
}

TEST_F(SessionContinuerTest, TheSignInCheckHasATimeLimit) {
    // A status command that hangs would answer "signed out" long after the
    // limit; within the limit the answer is absent and the run goes ahead.
    agents.respond(AgentKind::claude, "status", R"({"loggedIn": false})", "", 0, 5);
    auto continuer = agents.continuer(0.3);
    EXPECT_EQ(continuer.isSignedIn(AgentKind::claude), std::nullopt);
    EXPECT_EQ(continueAndWait(continuer, AgentKind::claude, std::nullopt, std::nullopt, "hi").outcome,
              Outcome::started());
}

TEST_F(SessionContinuerTest, SignInRunsTheToolsLogin) {
    struct Case {
        AgentKind agent;
        int status;
        std::vector<std::string> arguments;
    };
    // Started says only that the login program was launched. Whether it worked comes through the
    // callback: status 0 gives true, and status 3 gives false.
    for (const auto& c : {Case{AgentKind::claude, 0, {"auth", "login"}}, Case{AgentKind::codex, 3, {"login"}}}) {
        agents.respond(c.agent, "login", "Opening your browser…", "", c.status);
        // The callback refers to this local promise, so the test has to wait for the result before
        // the loop's body ends.
        std::promise<bool> ended;
        EXPECT_EQ(agents.continuer().signIn(c.agent, [&](bool ok) { ended.set_value(ok); }), Outcome::started());
        EXPECT_EQ(ended.get_future().get(), c.status == 0);
        auto call = agents.lastCall(c.agent, "login");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->arguments, c.arguments);
        // Signing in, like the status check, goes without the mark that a run carries as "1".
        EXPECT_EQ(call->noHold, "unset");
    }
}

TEST_F(SessionContinuerTest, AgentsWithoutATool) {
    auto continuer = agents.continuer();
    for (AgentKind agent : {AgentKind::cursor, AgentKind::antigravity}) {
        const std::string name(displayName(agent));
        EXPECT_FALSE(SessionContinuer::supports(agent));
        EXPECT_FALSE(continuer.canContinue(agent));
        EXPECT_EQ(continuer.isSignedIn(agent), std::nullopt);
        // These callbacks fail the test if they are called: a refusal is told by the returned
        // outcome alone.
        EXPECT_EQ(continuer.continueChat(agent, std::nullopt, std::nullopt, "hi", [](auto) { FAIL(); }),
                  Outcome::unavailable("Continuing or starting a " + name + " chat from here isn't supported yet."));
        EXPECT_EQ(continuer.signIn(agent, [](bool) { FAIL(); }),
                  Outcome::unavailable("Signing in from here isn't supported for " + name + "."));
    }
}

TEST_F(SessionContinuerTest, ASessionIdThatIsNotTheAgentsFormNeverBecomesAnArgument) {
    // The first id would be read as an option, and the last begins with a valid id but carries an
    // option after it. The empty one is a present id, so it is refused and not treated as an
    // absent id, which would start a new chat.
    for (const char* id : {"--dangerously-skip-permissions", "", "3f2b8c1e-5a7d-4e2f-9b1c-0d6e8f4a2b7c --x"}) {
        EXPECT_EQ(agents.continuer().continueChat(AgentKind::claude, std::string(id), std::nullopt, "hi", [](auto) {}),
                  Outcome::unavailable("This chat's id isn't one Claude Code uses, so Quillaro can't continue it."))
            << id;
    }
    // Not even the status command ran, so the id is checked before the sign-in.
    EXPECT_FALSE(agents.lastCall(AgentKind::claude, "status"));
    EXPECT_FALSE(agents.lastCall(AgentKind::claude, "run"));
}

TEST_F(SessionContinuerTest, AProgramThatCannotStart) {
    // The search still finds this file, and the failure comes only when the system tries to
    // execute it. The status check can't run it either, but its absent answer lets the run be
    // tried, so the message is about starting Codex and not about signing in.
    testing::writeTextFile(agents.bin() / "codex", "\x7f not a program");
    EXPECT_EQ(agents.continuer().continueChat(AgentKind::codex, std::nullopt, std::nullopt, "hi", [](auto) {}),
              Outcome::unavailable("Couldn't start Codex: Exec format error"));
    EXPECT_EQ(agents.continuer().signIn(AgentKind::codex, [](bool) {}),
              Outcome::unavailable("Couldn't start the sign-in: Exec format error"));
}

TEST(SessionContinuerSearchTest, FindsTheToolOnlyWhereItMayLook) {
    testing::TempDir dir;
    const fs::path home = dir / "home";
    const fs::path bin = dir / "bin";
    auto executable = [](const fs::path& path) {
        testing::writeTextFile(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
    };
    executable(bin / "codex");
    // A file with the right name is passed over if it lacks the permission to execute.
    testing::writeTextFile(bin / "claude", "not executable");

    // A relative PATH entry would let the working folder choose the program.
    const std::string relative = fs::relative(bin, fs::current_path()).string();
    EXPECT_EQ(SessionContinuer(home, {{"PATH", relative}}).executable(AgentKind::codex), std::nullopt);
    // The leading colon makes an empty entry, which by convention means the working folder. It and
    // the relative entry are skipped without ending the search, so the absolute entry after them
    // still supplies the program.
    EXPECT_EQ(SessionContinuer(home, {{"PATH", ":" + relative + ":" + bin.string()}}).executable(AgentKind::codex),
              bin / "codex");
    EXPECT_EQ(SessionContinuer(home, {{"PATH", bin.string()}}).executable(AgentKind::claude), std::nullopt);
    // An id makes the text speak of continuing the chat, and no id of starting one. These checks
    // have to come before the versions below are created, or the tool would be found.
    EXPECT_EQ(SessionContinuer(home, {}).continueChat(AgentKind::claude, kClaudeId, std::nullopt,
                                                     "hi", [](auto) {}),
              Outcome::unavailable("Couldn't find Claude Code on this computer to continue the chat."));
    EXPECT_EQ(SessionContinuer(home, {}).continueChat(AgentKind::claude, std::nullopt, std::nullopt, "hi",
                                                     [](auto) {}),
              Outcome::unavailable("Couldn't find Claude Code on this computer to start the chat."));
    EXPECT_EQ(SessionContinuer(home, {}).signIn(AgentKind::claude, [](bool) {}),
              Outcome::unavailable("Couldn't find Claude Code on this computer."));

    // With nothing on PATH, the newest version that Claude Code's own installer kept.
    const fs::path versions = home / ".local/share/claude/versions";
    // Versions are compared number by number: as text, 2.9.3 would sort after 2.10.1. The higher
    // 2.11.0 is passed over because it isn't executable, so an unfinished download is never
    // chosen.
    executable(versions / "2.9.3");
    executable(versions / "2.10.0");
    executable(versions / "2.10.1");
    testing::writeTextFile(versions / "2.11.0", "being downloaded");
    EXPECT_EQ(SessionContinuer(home, {}).executable(AgentKind::claude), versions / "2.10.1");
    // A fixed place in the home folder comes first.
    executable(home / ".local/bin/claude");
    EXPECT_EQ(SessionContinuer(home, {}).executable(AgentKind::claude), home / ".local/bin/claude");
}

TEST(SessionContinuerTextTest, FamiliesOfErrorTexts) {
    // Callers can tell the two kinds of problem apart by the text alone, so each text has to be
    // recognised for every agent, including those without a tool.
    for (AgentKind agent : kAllAgents) {
        EXPECT_TRUE(SessionContinuer::isStillOpenProblem(SessionContinuer::stillOpen(agent)));
        EXPECT_TRUE(SessionContinuer::isSignInProblem(SessionContinuer::notSignedIn(agent)));
        EXPECT_FALSE(SessionContinuer::isSignInProblem(SessionContinuer::stillOpen(agent)));
    }
    EXPECT_EQ(SessionContinuer::stillOpen(AgentKind::codex),
              "This chat is still open in Codex, which is holding it, so Quillaro can't add to it. To reconnect, "
              "send one message in Codex. When it finishes, you can reply here again.");
    // Cut at a character boundary: 300 grapheme clusters, not bytes.
    std::string accented;
    for (int i = 0; i < 400; ++i) accented += "e\xCC\x81";
    // Each cluster is an e and a two-byte combining accent, 3 bytes together, so 400 clusters fill
    // 1200 bytes and the 300 kept fill 900. Counting code points instead would keep only 150
    // clusters, or 450 bytes.
    EXPECT_EQ(SessionContinuer::friendly(accented, AgentKind::claude).size(), 300u * 3);
}

}  // namespace
}  // namespace quillaro
