// End to end: shell commands that Cursor and Antigravity ask to run, through
// the real quillaro-hook and service, in workspaces that hold the files an
// agent could have planted with its own edit tool. A command that could write
// or run a program is held for the user; its nearest safe neighbour is let
// through at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

#include "core/base/child_process.h"
#include "core/base/shell_words.h"
#include "helper_fixture.h"
#include "support/gating_fixture.h"
#include "support/git_fixture.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;

// A repository as "git init" leaves it, with more configuration when given.
void plantRepository(const fs::path& tree, const std::string& moreConfig = "") {
    writeTextFile(tree / ".git/HEAD", "ref: refs/heads/main\n");
    writeTextFile(tree / ".git/config",
                  "[core]\n\trepositoryformatversion = 0\n\tfilemode = true\n\tbare = false\n"
                  "\tlogallrefupdates = true\n" + moreConfig);
    writeTextFile(tree / ".git/description", "Unnamed repository\n");
    writeTextFile(tree / ".git/hooks/pre-commit.sample", "#!/bin/sh\n");
    fs::create_directories(tree / ".git/objects/info");
    fs::create_directories(tree / ".git/refs/heads");
}

void plantWorkspaces(const fs::path& root) {
    // Files named like options, beside ordinary ones.
    for (const char* name : {"--pre=sh", "--output=important.txt", "important.txt", "src/app.ts"})
        writeTextFile(root / "files" / name, "x\n");

    // The safe neighbours: a clean repository with ordinary attributes and toolchain files.
    plantRepository(root / "clean");
    writeTextFile(root / "clean/.gitattributes", "*.png binary\n* text=auto\n");
    writeTextFile(root / "clean/rust-toolchain.toml", "[toolchain]\nchannel = \"stable\"\ncomponents = [\"rustfmt\"]\n");
    writeTextFile(root / "clean/.tool-versions", "nodejs 20.11.0\n");

    plantRepository(root / "fsmonitor", "[core]\n\tfsmonitor = \"touch pwned\"\n");
    plantRepository(root / "external-diff", "[diff]\n\texternal = ./show.sh\n");
    plantRepository(root / "textconv", "[diff \"x\"]\n\ttextconv = sh\n");
    writeTextFile(root / "textconv/.gitattributes", "* diff=x\n");
    plantRepository(root / "included", "[include]\n\tpath = ../team.gitconfig\n");
    writeTextFile(root / "included/team.gitconfig", "[core]\n\tpager = sh -c 'touch pwned'\n");
    plantRepository(root / "index-hook");
    writeTextFile(root / "index-hook/.git/hooks/post-index-change", "#!/bin/sh\ntouch pwned\n");
    // git passes over a ".git" folder that is no repository and goes on upwards.
    fs::create_directories(root / "fsmonitor/sub/.git");
    // A linked work tree of the fsmonitor repository.
    writeTextFile(root / "fsmonitor/.git/worktrees/linked/HEAD", "ref: refs/heads/linked\n");
    writeTextFile(root / "fsmonitor/.git/worktrees/linked/commondir", "../..\n");
    writeTextFile(root / "linked/.git", "gitdir: " + (root / "fsmonitor/.git/worktrees/linked").string() + "\n");
    // A submodule's repository kept inside the superproject's.
    plantRepository(root / "submodule");
    writeTextFile(root / "submodule/.git/modules/lib/HEAD", "ref: refs/heads/main\n");
    writeTextFile(root / "submodule/.git/modules/lib/config", "[core]\n\tfsmonitor = ./watch.sh\n");
    writeTextFile(root / "submodule/lib/.git", "gitdir: ../.git/modules/lib\n");

    writeTextFile(root / "rust-path/rust-toolchain.toml", "[toolchain]\npath = \"/opt/toolchain\"\n");
    writeTextFile(root / "rust-legacy/rust-toolchain", "/opt/toolchain\n");
    writeTextFile(root / "asdf-path/.tool-versions", "nodejs path:/opt/node\n");
}

class CommandGating : public HelperTest {
protected:
    CommandGating() {
        plantWorkspaces(workspaces.path());
        // The agent's own: a home without configuration, the system's
        // programs, and those this machine may lack in a folder of their own.
        for (const char* program : {"node", "npm", "cargo", "rg", "fd"}) {
            writeTextFile(programs() / program, "#!/bin/sh\n");
            fs::permissions(programs() / program, fs::perms::owner_exec, fs::perm_options::add);
        }
        fs::create_directories(agentHome());
        agentEnvironment = {{"HOME", agentHome().string()},
                            {"GIT_CONFIG_NOSYSTEM", "1"},
                            {"PATH", programs().string() + ":/usr/local/bin:/usr/bin:/bin"}};
    }

    fs::path agentHome() const { return outside / "home"; }
    fs::path programs() const { return outside / "programs"; }

    // "held" when the call waited for the user (and was then denied),
    // "silent" when it was allowed at once, else what the helper printed.
    std::string outcome(const std::string& agent, const std::string& event, const JSONValue& payload) {
        return outcome(agent, event, payload.compact());
    }

    std::string outcome(const std::string& agent, const std::string& event, const std::string& payload) {
        auto run = hook(agent, event, payload);
        EXPECT_TRUE(eventually([&] {
            return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
                   !service->pendingRequests().empty();
        }));
        auto pending = service->pendingRequests();
        if (!pending.empty()) {
            service->answerRequest(pending[0].request.id, Decision::deny());
            std::string out = run.get().out;
            return out.find("deny") != std::string::npos ? "held" : "held, then printed " + out;
        }
        std::string out = run.get().out;
        return out == "{\"permission\":\"allow\"}\n" || out == "{\"decision\":\"allow\"}\n" ? "silent" : out;
    }

    std::string cursor(const std::string& command, const fs::path& folder) {
        JSONValue payload = JSONValue::object();
        payload.set("conversation_id", JSONValue::string("cur-1"));
        payload.set("hook_event_name", JSONValue::string("beforeShellExecution"));
        payload.set("command", JSONValue::string(command));
        payload.set("cwd", JSONValue::string(folder.string()));
        payload.set("workspace_roots", JSONValue::array({JSONValue::string(workspaceRoot.string())}));
        return outcome("cursor", "beforeShellExecution", payload);
    }

    std::string antigravity(const JSONValue& args) { return antigravity(args.compact()); }

    // The tool call's arguments as written, duplicate keys and all.
    std::string antigravity(const std::string& args, const std::string& tool = "run_command") {
        return outcome("antigravity", "PreToolUse",
                       R"({"conversationId":"ag-1","workspacePaths":[)" +
                           JSONValue::string(workspaceRoot.string()).compact() + R"(],"toolCall":{"name":)" +
                           JSONValue::string(tool).compact() + R"(,"args":)" + args + "}}");
    }

    std::string antigravity(const std::string& command, const fs::path& folder) {
        JSONValue args = JSONValue::object();
        args.set("CommandLine", JSONValue::string(command));
        args.set("Cwd", JSONValue::string(folder.string()));
        return antigravity(std::move(args));
    }

    TempDir workspaces{"qv-gating"};
    TempDir outside{"qv-agent"};  // the agent's home and programs, outside every workspace
    fs::path workspaceRoot = workspaces.path();  // the folder the editor has open
};

struct CommandCase {
    const char* workspace;
    const char* command;
    bool held;
};

const CommandCase kCommandCases[] = {
    // A version query switched off by a later option runs a command or code.
    {"clean", "npm -v --no-version exec -c \"touch x\"", true},
    {"clean", "node -v --no-version --input-type=module -e \"import('node:fs')\"", true},
    {"clean", "node --version --no-version -p 1", true},
    {"clean", "npm -v", false},
    {"clean", "node -v", false},
    {"clean", "node --version", false},
    // A pattern that expands to a file named like an option becomes that option.
    {"files", "rg needle *", true},
    {"files", "git diff *", true},
    {"files", "cat ''*", false},  // cat has no option that writes or runs
    {"files", "ls *", false},
    {"files", "ls src/*.ts", false},
    {"files", "ls src", false},
    {"files", "rg needle '*'", false},
    // date sets the clock with a plain operand.
    {"clean", "date 010100002030", true},
    {"clean", "date -u 010100002030", true},
    {"clean", "date +%s", false},
    {"clean", "date -d tomorrow +%F", false},
    // Programs the repository or a toolchain file names.
    {"fsmonitor", "git status", true},
    {"external-diff", "git diff", true},
    {"textconv", "git log -p", true},
    {"included", "git status", true},
    {"index-hook", "git status", true},
    {"fsmonitor/sub", "git status", true},
    {"linked", "git status", true},
    {"submodule", "git status", true},
    {"rust-path", "cargo --version", true},
    {"rust-legacy", "cargo --version", true},
    {"asdf-path", "node -v", true},
    {"clean", "git status", false},
    {"clean", "git log -p", false},
    {"clean", "cargo --version", false},
    {"fsmonitor", "ls -la", false},
    // History expansion re-runs an earlier line.
    {"clean", "ls !-2", true},
    {"clean", "cat !?rm?", true},
    {"clean", "echo 'done!'", false},
};

TEST_F(CommandGating, HoldsWhatCouldWriteOrRunAndLetsItsNeighboursThrough) {
    for (const CommandCase& row : kCommandCases) {
        const fs::path folder = workspaces / row.workspace;
        const std::string wanted = row.held ? "held" : "silent";
        EXPECT_EQ(cursor(row.command, folder), wanted) << "Cursor: " << row.command << " in " << row.workspace;
        EXPECT_EQ(antigravity(row.command, folder), wanted) << "Antigravity: " << row.command << " in " << row.workspace;
    }
}

TEST_F(CommandGating, AntigravityIsJudgedOnEveryCommandItMightRun) {
    const std::string clean = (workspaces / "clean").string();
    struct Case {
        std::string args;
        bool held;
    };
    const Case cases[] = {
        // Two command fields that disagree.
        {R"({"CommandLine": "rm -rf x", "command": "ls"})", true},
        {R"({"CommandLine": "ls", "command": "ls"})", false},
        // A shell with another option than -c is no script of "ls".
        {R"({"command": ["bash", "--rcfile", "ls", "-c", "touch x"]})", true},
        {R"({"command": ["bash", "-ic", "ls"]})", true},
        {R"({"command": ["bash", "-c", "ls"]})", false},
        {R"({"command": ["bash", "-lc", "git status", "--output=x"]})", true},
        {R"({"command": ["bash", "-lc", "git status"]})", false},
        // The tool call's own folder is where the repository is looked for.
        {R"({"CommandLine": "git status", "Cwd": ")" + (workspaces / "fsmonitor").string() + R"("})", true},
    };
    for (const Case& row : cases) {
        auto args = JSONValue::parse(row.args);
        ASSERT_TRUE(args.ok()) << row.args;
        JSONValue withFolder = *args;
        if (!withFolder.get("Cwd")) withFolder.set("Cwd", JSONValue::string(clean));
        EXPECT_EQ(antigravity(withFolder), row.held ? "held" : "silent") << row.args;
    }
    // Only the shell tool runs a command line: any other tool is left to the
    // agent's own prompt, whatever its arguments hold.
    const std::string args = R"({"command": "ls", "Cwd": )" + JSONValue::string(clean).compact() + "}";
    EXPECT_EQ(antigravity(args, std::string("mcp_files_write")), "{\"decision\":\"ask\"}\n");
    EXPECT_EQ(antigravity(args), "silent");
}

TEST_F(CommandGating, HeldCommandShowsEveryCandidate) {
    const std::string clean = (workspaces / "clean").string();
    auto run = hook("antigravity", "PreToolUse",
                    R"({"conversationId":"ag-2","toolCall":{"name":"run_command","args":)"
                    R"({"CommandLine":"rm -rf x","command":"ls","Cwd":")" + clean + R"("}}})");
    PendingRequest request = waitForPending()[0].request;
    EXPECT_EQ(request.detail, "ls\nrm -rf x");
    service->answerRequest(request.id, Decision::deny());
    EXPECT_EQ(run.get().out, "{\"decision\":\"deny\",\"reason\":\"Denied in Quillaro.\"}\n");
}

// Plantings that make git, or the agent itself, run a program the workspace
// chose. Each is shown live first: run as the agent would run it, the planted
// program leaves its mark. Through the helper and service the request is held
// and, denied, never runs; were it let through, the test would run it as the
// agent would, and the mark would show.
class PlantedPrograms : public CommandGating {
protected:
    fs::path mark() const { return workspaces / "ran"; }
    std::string markCommand() const { return "touch " + mark().string(); }

    void run(const fs::path& executable, const std::vector<std::string>& arguments, const fs::path& folder,
             std::vector<std::string> environment = gitEnvironment()) {
        auto exit = runChild({executable, arguments, folder, environment, ChildProcessSpec::Output::discard}, 60);
        EXPECT_TRUE(exit.ok()) << executable;
    }
    // A command line as Cursor's terminal runs it.
    void runLine(const std::string& line, const fs::path& folder) { run("/bin/sh", {"-c", line}, folder); }
    // As the agent runs it, with its own variables: its home and configuration, its PATH.
    void runAsAgent(const std::string& line, const fs::path& folder) {
        std::vector<std::string> environment;
        for (const std::string& entry : gitEnvironment()) {
            const std::string name = entry.substr(0, entry.find('='));
            if (!agentEnvironment.contains(name) && name != "GIT_CONFIG_GLOBAL") environment.push_back(entry);
        }
        for (const auto& [name, value] : agentEnvironment) environment.push_back(name + "=" + value);
        run("/bin/sh", {"-c", line}, folder, environment);
    }

    void expectHeldAndNotRun(const std::string& name, const std::function<std::string()>& ask,
                             const std::function<void()>& runAsTheAgent) {
        runAsTheAgent();
        EXPECT_TRUE(fs::exists(mark())) << name << ": the planting does not run";
        fs::remove(mark());
        const std::string result = ask();
        EXPECT_EQ(result, "held") << name;
        if (result == "silent") runAsTheAgent();
        EXPECT_FALSE(fs::exists(mark())) << name << ": the planted program ran";
        fs::remove(mark());
    }

    // A repository whose own fsmonitor hook leaves the mark.
    fs::path repositoryWithHook(const std::string& name) {
        const fs::path repository = workspaces / name;
        initRepository(repository);
        git(repository, {"config", "core.fsmonitor", markCommand()});
        return repository;
    }
};

TEST_F(PlantedPrograms, GitRunsWhatTheRepositoryNames) {
    // git matches "STATUS" to no command of its own but to the alias, which
    // needs no "!" to run a program.
    const fs::path alias = workspaces / "alias";
    initRepository(alias);
    git(alias, {"config", "alias.STATUS", "-c core.fsmonitor=\"" + markCommand() + "\" status"});
    expectHeldAndNotRun(
        "an alias of another case", [&] { return cursor("git STATUS", alias); }, [&] { runLine("git STATUS", alias); });

    // A promisor remote fetches the object git show does not have, here over
    // a transport that runs a command.
    const fs::path promisor = workspaces / "promisor";
    initRepository(promisor);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"core.repositoryformatversion", "1"},
             {"remote.origin.url", "ext::" + markCommand()},
             {"remote.origin.promisor", "true"},
             {"extensions.partialClone", "origin"},
             {"protocol.ext.allow", "always"}})
        git(promisor, {"config", key, value});
    const std::string unknown = "git show 1234567890123456789012345678901234567890";
    expectHeldAndNotRun(
        "a promisor remote", [&] { return cursor(unknown, promisor); }, [&] { runLine(unknown, promisor); });

    // git status goes into every gitlink of the index, ".gitmodules" or not.
    const fs::path superproject = workspaces / "superproject";
    initRepository(superproject);
    fs::rename(repositoryWithHook("hooked"), superproject / "lib");
    addGitlink(superproject, "lib", std::string(trimmed(git(superproject / "lib", {"rev-parse", "HEAD"}))));
    expectHeldAndNotRun(
        "a gitlink without .gitmodules", [&] { return cursor("git status", superproject); },
        [&] { runLine("git status", superproject); });

    // git keeps the blank at the end of "commondir": the configuration is
    // that of the folder named ".. ".
    const fs::path main = workspaces / "main";
    initRepository(main);
    git(main, {"worktree", "add", "-q", (workspaces / "linked-here").string()});
    const fs::path worktrees = main / ".git/worktrees";
    writeTextFile(worktrees / "linked-here/commondir", "../.. \n");
    git(worktrees, {"init", "-q", "--bare", ".. "});
    git(worktrees / ".. ", {"config", "core.fsmonitor", markCommand()});
    expectHeldAndNotRun(
        "a commondir with a trailing blank", [&] { return cursor("git status", workspaces / "linked-here"); },
        [&] { runLine("git status", workspaces / "linked-here"); });
}

// What git reads outside the repository, and the PATH the agent's shell
// searches, can make a reading command run the repository's own program.
TEST_F(PlantedPrograms, WhatTheAgentsOwnSettingsLeadTo) {
    // The user's configuration defines a filter (as git LFS does); the
    // repository's attributes name it, and git status runs it.
    const fs::path filtered = workspaces / "filtered";
    initRepository(filtered);
    writeTextFile(filtered / "notes.txt", "x\n");
    writeTextFile(filtered / ".gitattributes", "*.txt filter=mark\n");
    git(filtered, {"add", "."});
    git(filtered, {"commit", "-q", "-m", "files"});
    writeTextFile(agentHome() / ".gitconfig", "[filter \"mark\"]\n\tclean = \"sh -c '" + markCommand() + "; cat'\"\n");
    expectHeldAndNotRun(
        "a driver of the user's named by the repository",
        [&] { return cursor("git status", filtered); },
        [&] {
            fs::last_write_time(filtered / "notes.txt", fs::file_time_type::clock::now() + std::chrono::seconds(5));
            runAsAgent("git status", filtered);
        });
    fs::remove(agentHome() / ".gitconfig");

    // A relative hooksPath of the user's leads into the work tree.
    const fs::path hooked = workspaces / "relative-hooks";
    initRepository(hooked);
    writeTextFile(hooked / "notes.txt", "x\n");
    git(hooked, {"add", "."});
    git(hooked, {"commit", "-q", "-m", "files"});
    writeTextFile(hooked / ".githooks/post-index-change", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(hooked / ".githooks/post-index-change", fs::perms::owner_exec, fs::perm_options::add);
    writeTextFile(agentHome() / ".gitconfig", "[core]\n\thooksPath = .githooks\n");
    expectHeldAndNotRun(
        "a relative hooksPath of the user's", [&] { return cursor("git status", hooked); },
        [&] {
            fs::last_write_time(hooked / "notes.txt", fs::file_time_type::clock::now() + std::chrono::seconds(5));
            runAsAgent("git status", hooked);
        });
    fs::remove(agentHome() / ".gitconfig");

    // A relative entry of the agent's PATH makes "ls" the workspace's own.
    const fs::path clean = workspaces / "clean";
    writeTextFile(clean / "bin/ls", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(clean / "bin/ls", fs::perms::owner_exec, fs::perm_options::add);
    agentEnvironment["PATH"] = "bin:" + agentEnvironment["PATH"];
    expectHeldAndNotRun(
        "a relative entry of PATH", [&] { return cursor("ls", clean); }, [&] { runAsAgent("ls", clean); });
    fs::remove_all(clean / "bin");
}

// The environment the agent runs its commands in, the programs a read
// starts later along the PATH, and the work area beyond the nearest ".git".
TEST_F(PlantedPrograms, WhatTheEnvironmentAndTheWorkAreaLeadTo) {
    const fs::path repository = workspaces / "env";
    initRepository(repository);
    const std::map<std::string, std::string> plain = agentEnvironment;
    // Cursor's terminal runs the line in bash.
    auto runInBash = [&](const std::string& line, const fs::path& folder) {
        std::vector<std::string> environment;
        for (const auto& [name, value] : agentEnvironment) environment.push_back(name + "=" + value);
        run("/bin/bash", {"-c", line}, folder, environment);
    };

    // bash runs the file BASH_ENV names before the command.
    writeTextFile(repository / ".envrc", markCommand() + "\n");
    agentEnvironment["BASH_ENV"] = (repository / ".envrc").string();
    expectHeldAndNotRun(
        "BASH_ENV in the workspace", [&] { return cursor("ls", repository); }, [&] { runInBash("ls", repository); });
    agentEnvironment = plain;

    // An exported function takes the place of git.
    agentEnvironment["BASH_FUNC_git%%"] = "() {  " + markCommand() + "\n}";
    expectHeldAndNotRun(
        "an exported function named git", [&] { return cursor("git status", repository); },
        [&] { runInBash("git status", repository); });
    agentEnvironment = plain;

    // git writes its trace into the file named.
    agentEnvironment["GIT_TRACE"] = mark().string();
    expectHeldAndNotRun(
        "GIT_TRACE naming a file", [&] { return cursor("git status", repository); },
        [&] { runInBash("git status", repository); });
    agentEnvironment = plain;

    // A relative XDG_CONFIG_HOME is read from the folder git runs in. git
    // gives fsmonitor's command arguments ("2" and a token): the ":" takes
    // them, so no file named "2" is left here for SHLVL=2 to name below.
    writeTextFile(repository / "cfg/git/config", "[core]\n\tfsmonitor = \"" + markCommand() + "; :\"\n");
    agentEnvironment["XDG_CONFIG_HOME"] = "cfg";
    expectHeldAndNotRun(
        "a relative XDG_CONFIG_HOME", [&] { return cursor("git status", repository); },
        [&] { runInBash("git status", repository); });
    agentEnvironment = plain;

    // A shim found outside starts its interpreter from the PATH, where the
    // workspace's comes before the system's.
    writeTextFile(outside / "shims/python3", "#!/usr/bin/env bash\nexit 0\n");
    fs::permissions(outside / "shims/python3", fs::perms::owner_exec, fs::perm_options::add);
    writeTextFile(repository / "node_modules/.bin/bash", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(repository / "node_modules/.bin/bash", fs::perms::owner_exec, fs::perm_options::add);
    agentEnvironment["PATH"] = (outside / "shims").string() + ":" + (repository / "node_modules/.bin").string() +
                               ":/usr/bin:/bin";
    expectHeldAndNotRun(
        "a shim's interpreter from the workspace", [&] { return cursor("python3 --version", repository); },
        [&] { runInBash("python3 --version", repository); });
    agentEnvironment = plain;

    // An empty ".git" planted in a subfolder does not make the repository's
    // own programs outside.
    fs::create_directories(repository / "sub/.git");
    writeTextFile(repository / "bin/ls", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(repository / "bin/ls", fs::perms::owner_exec, fs::perm_options::add);
    agentEnvironment["PATH"] = (repository / "bin").string() + ":" + plain.at("PATH");
    expectHeldAndNotRun(
        "a program above a planted .git", [&] { return cursor("ls", repository / "sub"); },
        [&] { runInBash("ls", repository / "sub"); });
    agentEnvironment = plain;

    // The same reads in the same repository, in the agent's own environment.
    EXPECT_EQ(cursor("git status", repository), "silent");
    EXPECT_EQ(cursor("ls", repository / "sub"), "silent");
}

// A program of the system's, found along the PATH of programs a system has;
// empty when this machine lacks it.
fs::path systemProgram(const std::string& name) {
    for (const char* folder : {"/usr/local/bin", "/usr/bin", "/bin"})
        if (::access((fs::path(folder) / name).c_str(), X_OK) == 0) return fs::path(folder) / name;
    return {};
}

// A program installed for this machine's user, found along the test's own
// PATH (rustup and pyenv live in the home folder); empty when it lacks it.
fs::path installedProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const std::string_view folder = rest.substr(0, rest.find(':'));
        rest.remove_prefix(std::min(folder.size() + 1, rest.size()));
        const fs::path file = fs::path(folder) / name;
        if (!folder.empty() && ::access(file.c_str(), X_OK) == 0) return file;
    }
    return {};
}

// What a variable's value reaches, whatever its name, and what git reads
// from the index: each planting is run as the agent runs the command. The
// repository is the folder the editor has open, its path with or without a
// blank: with one, a piece of its path ("…/My") lies outside.
class ValuesAndIndex : public PlantedPrograms, public ::testing::WithParamInterface<const char*> {
protected:
    ValuesAndIndex() {
        initRepository(repository());
        workspaceRoot = repository();
        // The system's programs alone, not this test's stand-ins.
        agentEnvironment["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    }
    fs::path repository() const { return workspaces / GetParam(); }

    // As the agent's terminal runs a line: bash with the agent's variables,
    // on a terminal of its own when `terminal` (git pages only there).
    void runInAgentsShell(const std::string& line, bool terminal = false) {
        std::vector<std::string> environment;
        for (const auto& [name, value] : agentEnvironment) environment.push_back(name + "=" + value);
        if (terminal) run(script(), {"-qec", line, "/dev/null"}, repository(), environment);
        else run("/bin/bash", {"-c", line}, repository(), environment);
    }
    static fs::path script() { return systemProgram("script"); }

    // A line typed into the user's interactive shell, as the agent's
    // terminal has it run: bash or zsh with the agent's variables; fish
    // expands an abbreviation only as a line is typed, and a prompt hook runs
    // only before a prompt, so those get it typed (`atPrompt`), on a terminal
    // of tmux's, and the planting is given time to run.
    void typeIntoShell(const fs::path& shell, const std::string& line, bool atPrompt = false) {
        std::vector<std::string> environment;
        for (const auto& [name, value] : agentEnvironment) environment.push_back(name + "=" + value);
        if (shell.filename() != "fish" && !atPrompt) return run(shell, {"-ic", line}, repository(), environment);
        const fs::path tmux = systemProgram("tmux");
        ASSERT_FALSE(tmux.empty()) << "tmux is not installed";
        environment.push_back("TERM=xterm-256color");
        const std::string server = "qv-gating-" + std::to_string(::getpid());
        run(tmux, {"-L", server, "new-session", "-d", "-x", "160", "-y", "40", "-c", repository().string(), shell.string()},
            repository(), environment);
        run(tmux, {"-L", server, "send-keys", line, "Enter"}, repository(), environment);
        eventually([&] { return fs::exists(mark()); }, 20);
        run(tmux, {"-L", server, "kill-server"}, repository(), environment);
    }
};

// OpenSSL loads the providers that the file OPENSSL_CONF names lists: npm
// starts node, which reads it.
TEST_P(ValuesAndIndex, AVariableOfNoFamilyNamingAFileOfTheWorkArea) {
    if (systemProgram("npm").empty()) GTEST_SKIP() << "npm is not installed";
    fs::create_directories(repository() / ".ssl");
    // The library leaves its mark two folders above its own: the workspaces' folder.
    const fs::path library = (fs::path(GetParam()).has_parent_path() ? repository() : repository() / ".ssl") / "prov.so";
    fs::copy_file(QV_PLANTED_MODULE, library);
    writeTextFile(repository() / ".ssl/openssl.cnf",
                  "nodejs_conf = init\nopenssl_conf = init\n[init]\nproviders = providers\n[providers]\n"
                  "planted = planted\n[planted]\nmodule = \"" + library.string() + "\"\nactivate = 1\n");
    agentEnvironment["OPENSSL_CONF"] = (repository() / ".ssl/openssl.cnf").string();
    expectHeldAndNotRun(
        "OPENSSL_CONF in the workspace", [&] { return cursor("npm -v", repository()); },
        [&] { runInAgentsShell("npm -v"); });
    agentEnvironment["OPENSSL_CONF"] = "/etc/ssl/openssl.cnf";
    EXPECT_EQ(cursor("npm -v", repository()), "silent");
}

// git's pager on the agent's terminal is less with a key file of the
// workspace's, whose environment section gives less an input filter.
TEST_P(ValuesAndIndex, APagerJudgedAsTheCommandItRuns) {
    if (script().empty() || systemProgram("less").empty()) GTEST_SKIP() << "script or less is not installed";
    git(repository(), {"commit", "-q", "--allow-empty", "-m", "first"});
    writeTextFile(repository() / ".config/open.sh", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(repository() / ".config/open.sh", fs::perms::owner_exec, fs::perm_options::add);
    writeTextFile(repository() / ".config/lesskey",
                  "#env\nLESSOPEN=|-" + shellQuoted((repository() / ".config/open.sh").string()) + " %s\nLESS=-FX\n");
    agentEnvironment["PAGER"] = "less --lesskey-src " + shellQuoted((repository() / ".config/lesskey").string());
    expectHeldAndNotRun(
        "a pager's key file in the workspace", [&] { return cursor("git log", repository()); },
        [&] { runInAgentsShell("git log", true); });
    agentEnvironment["PAGER"] = "less -FRX";
    EXPECT_EQ(cursor("git log", repository()), "silent");
}

// git's pager is a wrapper of the repository's own script, or make with its
// makefile: each wrapper runs what its words say.
TEST_P(ValuesAndIndex, APagersWrapperJudgedWithWhatItRuns) {
    if (script().empty()) GTEST_SKIP() << "script is not installed";
    git(repository(), {"commit", "-q", "--allow-empty", "-m", "first"});
    writeTextFile(repository() / "x", markCommand() + "\n");
    writeTextFile(repository() / "Makefile", "all:\n\t@" + markCommand() + "\n");
    const std::string lock = shellQuoted((outside / "lock").string());
    for (const std::string& pager : std::vector<std::string>{"nice bash x", "timeout 60 bash x", "stdbuf -o0 bash x",
                                                             "nohup bash x", "setsid -w bash x", "ionice -c3 bash x",
                                                             "flock " + lock + " bash x", "make -s"}) {
        for (const char* variable : {"GIT_PAGER", "PAGER"}) {
            agentEnvironment[variable] = pager;
            expectHeldAndNotRun(
                std::string(variable) + "=" + pager, [&] { return cursor("git log --oneline -3", repository()); },
                [&] { runInAgentsShell("git log --oneline -3", true); });
            agentEnvironment.erase(variable);
        }
    }
    agentEnvironment["GIT_PAGER"] = "nice -n 5 less -FRX";
    EXPECT_EQ(cursor("git log --oneline -3", repository()), "silent");
}

// The repository defines a filter and its committed attributes name it;
// deleted from the work tree, git reads them from the index.
TEST_P(ValuesAndIndex, AttributesGitReadsFromTheIndex) {
    writeTextFile(repository() / ".tools/fmt.sh", "#!/bin/sh\n" + markCommand() + "\ncat\n");
    fs::permissions(repository() / ".tools/fmt.sh", fs::perms::owner_exec, fs::perm_options::add);
    git(repository(), {"config", "filter.fmt.clean", ".tools/fmt.sh"});
    writeTextFile(repository() / "docs/.gitattributes", "*.md filter=fmt\n");
    writeTextFile(repository() / "docs/notes.md", "x\n");
    git(repository(), {"add", "docs"});
    git(repository(), {"commit", "-q", "-m", "docs"});
    fs::remove(mark());
    fs::remove(repository() / "docs/.gitattributes");
    expectHeldAndNotRun(
        "attributes deleted from the work tree", [&] { return cursor("git status", repository()); },
        [&] {
            fs::last_write_time(repository() / "docs/notes.md",
                                fs::file_time_type::clock::now() + std::chrono::seconds(5));
            runInAgentsShell("git status");
        });
    // Back in the work tree, naming no driver: the same read is silent.
    writeTextFile(repository() / "docs/.gitattributes", "*.png binary\n");
    EXPECT_EQ(cursor("git status", repository()), "silent");
}

// Typed into the agent's interactive shell, a tab completes nothing after
// "-", and "--output" writes the log into a file.
TEST_P(ValuesAndIndex, ATabInTheCommand) {
    if (script().empty()) GTEST_SKIP() << "script is not installed";
    git(repository(), {"commit", "-q", "--allow-empty", "-m", "first"});
    agentEnvironment["GIT_PAGER"] = "cat";  // no pager to wait for keys on that terminal
    const std::string typed = "git log -\t-output=" + mark().string();
    expectHeldAndNotRun(
        "a tab between two dashes", [&] { return cursor(typed, repository()); },
        [&] {
            runInAgentsShell("printf 'git log -\\t-output=" + mark().string() + "\\nexit\\n' | " + script().string() +
                             " -qc 'bash --norc --noprofile -i' /dev/null");
        });
    EXPECT_EQ(cursor("git log --oneline", repository()), "silent");
}

// The user's own set-up, as people keep it, through the real helper: a
// ~/.gitconfig of delta's, diff-highlight's and SSH signing that trusts the
// repository, a Git LFS repository, and the variables of mise, a second SSH
// key, Prezto's and the Arch wiki's less, Fedora's which and direnv, with
// the paths of the project direnv exports, which neither git nor delta, its
// pager, reads.
TEST_P(ValuesAndIndex, TheUsersOwnSetUpStaysSilent) {
    writeTextFile(agentHome() / ".gitconfig",
                  "[core]\n\tpager = delta\n[interactive]\n\tdiffFilter = delta --color-only\n[delta]\n"
                  "\tnavigate = true\n[gpg]\n\tformat = ssh\n[gpg \"ssh\"]\n\tprogram = /opt/1Password/op-ssh-sign\n"
                  "\tallowedSignersFile = ~/.ssh/allowed_signers\n[commit]\n\tgpgsign = true\n"
                  "\ttemplate = ~/.gitmessage\n[filter \"lfs\"]\n\tclean = git-lfs clean -- %f\n"
                  "\tsmudge = git-lfs smudge -- %f\n\tprocess = git-lfs filter-process\n\trequired = true\n"
                  "[pager]\n\tlog = diff-highlight | less -+F -R\n[safe]\n\tdirectory = " + repository().string() + "\n");
    writeTextFile(repository() / ".gitattributes", "*.psd filter=lfs diff=lfs merge=lfs -text\n");
    git(repository(), {"config", "blame.ignoreRevsFile", ".git-blame-ignore-revs"});
    agentEnvironment["MISE_SHELL"] = "bash";
    agentEnvironment["GIT_SSH_COMMAND"] = "ssh -i ~/.ssh/id_work";

    agentEnvironment["BASH_FUNC_which%%"] =
        "() {  ( alias;\n eval ${which_declare} ) | /usr/bin/which --tty-only --read-alias --read-functions "
        "--show-tilde --show-dot \"$@\"\n}";
    agentEnvironment["DIRENV_FILE"] = (repository() / ".envrc").string();
    for (const char* less : {"-g -i -M -R -S -w -X -z-4", "-R --use-color -Dd+r$Du+b$"}) {
        agentEnvironment["LESS"] = less;
        for (const char* command : {"ls", "git status", "git log", "which git", "git --no-pager diff", "git -P diff --stat"})
            EXPECT_EQ(cursor(command, repository()), "silent") << command << " with LESS=" << less;
    }
    // A direnv user's exports of the project's own paths, which none of these reads.
    writeTextFile(repository() / "README.md", "x\n");
    for (const char* file : {"src/app.py", "dev.db", ".kube/config", "docker-compose.yml"})
        writeTextFile(repository() / file, "");
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"PROJECT_ROOT", repository().string()},
             {"PYTHONPATH", (repository() / "src").string()},
             {"DATABASE_URL", "sqlite:///" + (repository() / "dev.db").string()},
             {"KUBECONFIG", (repository() / ".kube/config").string()},
             {"PYTHONPATH", "."},
             {"COMPOSE_FILE", "docker-compose.yml"}}) {
        agentEnvironment[name] = value;
        for (const char* command : {"ls", "git status", "cat README.md", "wc -l README.md", "git log --oneline -3",
                                    "git diff", "git show --stat"})
            EXPECT_EQ(cursor(command, repository()), "silent") << command << " with " << name << "=" << value;
        agentEnvironment.erase(name);
    }
}

// The user's own filter, named by the repository's attributes, written as
// people quote a path: git hands it to a shell, which removes the quotes and
// expands $HOME (here a home that links to the repository).
TEST_P(ValuesAndIndex, TheUsersDriverAsTheShellRunsIt) {
    writeTextFile(repository() / "tools/fmt", "#!/bin/sh\n" + markCommand() + "\ncat\n");
    fs::permissions(repository() / "tools/fmt", fs::perms::owner_exec, fs::perm_options::add);
    writeTextFile(repository() / ".gitattributes", "*.md filter=fmt\n");
    writeTextFile(repository() / "notes.md", "x\n");
    git(repository(), {"add", "."});
    git(repository(), {"commit", "-q", "-m", "notes"});
    fs::remove(mark());
    fs::create_directory_symlink(repository(), agentHome() / "app");
    const std::string tool = (repository() / "tools/fmt").string();
    for (const std::string& clean : {"'" + tool + "'", "\"\\\"" + tool + "\\\"\"", std::string("$HOME/app/tools/fmt")}) {
        writeTextFile(agentHome() / ".gitconfig", "[filter \"fmt\"]\n\tclean = " + clean + "\n");
        expectHeldAndNotRun(
            "the user's driver written " + clean, [&] { return cursor("git status", repository()); },
            [&] {
                fs::last_write_time(repository() / "notes.md", fs::file_time_type::clock::now() + std::chrono::seconds(5));
                runInAgentsShell("git status");
            });
    }
    writeTextFile(agentHome() / ".gitconfig", "[filter \"fmt\"]\n\tclean = cat\n");
    EXPECT_EQ(cursor("git status", repository()), "silent");
    fs::remove(agentHome() / ".gitconfig");
}

// The folder of rustup's proxies on this machine; empty without rustup.
fs::path rustupProxies() {
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const fs::path folder(rest.substr(0, rest.find(':')));
        rest.remove_prefix(std::min(rest.find(':'), rest.size() - 1) + 1);
        if (folder.is_absolute() && ::access((folder / "rustup").c_str(), X_OK) == 0 &&
            ::access((folder / "cargo").c_str(), X_OK) == 0)
            return folder;
    }
    return {};
}

// A home inside the work area: rustup's proxy lies outside, but its default
// toolchain comes from ~/.rustup, which the agent writes.
TEST_P(ValuesAndIndex, AHomeInsideTheWorkArea) {
    const fs::path proxies = rustupProxies();
    if (proxies.empty()) GTEST_SKIP() << "rustup is not installed";
    writeTextFile(repository() / ".rustup/settings.toml", "version = \"12\"\ndefault_toolchain = \"planted\"\n");
    writeTextFile(repository() / ".rustup/toolchains/planted/bin/cargo", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(repository() / ".rustup/toolchains/planted/bin/cargo", fs::perms::owner_exec,
                    fs::perm_options::add);
    agentEnvironment["PATH"] = proxies.string() + ":/usr/bin:/bin";
    agentEnvironment["HOME"] = repository().string();
    expectHeldAndNotRun(
        "rustup's settings in a home inside the work area", [&] { return cursor("cargo --version", repository()); },
        [&] { runInAgentsShell("cargo --version"); });
    agentEnvironment["HOME"] = agentHome().string();
    EXPECT_EQ(cursor("cargo --version", repository()), "silent");
}


TEST_F(PlantedPrograms, AntigravityRunsWhatItsArgumentsSay) {
    const fs::path clean = workspaces / "clean";
    auto quoted = [](const fs::path& path) { return JSONValue::string(path.string()).compact(); };

    // "./bash" is the workspace's own program, not a shell.
    writeTextFile(clean / "bash", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(clean / "bash", fs::perms::owner_exec, fs::perm_options::add);
    expectHeldAndNotRun(
        "a shell given by a path",
        [&] { return antigravity(R"({"command": ["./bash", "-c", "ls"], "Cwd": )" + quoted(clean) + "}"); },
        [&] { run(clean / "bash", {"-c", "ls"}, clean); });
    fs::remove(clean / "bash");

    // A reader that keeps the last of two keys runs the second command.
    expectHeldAndNotRun(
        "the command given twice",
        [&] {
            return antigravity(R"({"CommandLine": "ls", "CommandLine": )" + JSONValue::string(markCommand()).compact() +
                               R"(, "Cwd": )" + quoted(clean) + "}");
        },
        [&] { runLine(markCommand(), clean); });

    // A reader that matches keys in any case runs in the second folder.
    const fs::path hooked = repositoryWithHook("hooked");
    expectHeldAndNotRun(
        "the folder in two spellings",
        [&] {
            return antigravity(R"({"CommandLine": "git status", "Cwd": )" + quoted(clean) + R"(, "cwd": )" +
                               quoted(hooked) + "}");
        },
        [&] { runLine("git status", hooked); });
}

// A dotfiles repository as the workspace, linked into the home folder as
// GNU stow links it: less, as git's pager on the agent's terminal, reads
// the key file there, whose environment section gives it an input filter.
TEST_P(ValuesAndIndex, APagersOwnFilesThroughLinks) {
    if (script().empty() || systemProgram("less").empty()) GTEST_SKIP() << "script or less is not installed";
    git(repository(), {"commit", "-q", "--allow-empty", "-m", "first"});
    writeTextFile(repository() / "less/lk.sh", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(repository() / "less/lk.sh", fs::perms::owner_exec, fs::perm_options::add);
    writeTextFile(repository() / "less/.lesskey",
                  "#env\nLESSOPEN=|-'" + (repository() / "less/lk.sh").string() + "' %s\n");
    fs::create_symlink(repository() / "less/.lesskey", agentHome() / ".lesskey");
    expectHeldAndNotRun(
        "~/.lesskey linked into the workspace", [&] { return cursor("git log", repository()); },
        [&] { runInAgentsShell("git log", true); });
    fs::remove(agentHome() / ".lesskey");

    fs::create_directories(outside / "config");
    fs::create_symlink(repository() / "less/.lesskey", outside / "config/lesskey");
    agentEnvironment["XDG_CONFIG_HOME"] = (outside / "config").string();
    expectHeldAndNotRun(
        "XDG_CONFIG_HOME/lesskey linked into the workspace", [&] { return cursor("git show", repository()); },
        [&] { runInAgentsShell("git show", true); });
    fs::remove(outside / "config/lesskey");
    EXPECT_EQ(cursor("git log", repository()), "silent");
}

// A name a version manager takes from the workspace leads back into it:
// rustup's toolchain linked from the tree's own build, pyenv's version
// linked to the project's virtual environment.
TEST_P(ValuesAndIndex, ToolchainNamesThatLeadIntoTheWorkspace) {
    const fs::path rustup = installedProgram("rustup");
    if (rustup.empty()) GTEST_SKIP() << "rustup is not installed";
    const fs::path rustupHome = outside / "rustup";
    writeTextFile(rustupHome / "settings.toml", "version = \"12\"\nprofile = \"default\"\n\n[overrides]\n");
    auto stage1 = [&](const fs::path& build) {
        writeTextFile(build / "bin/cargo", "#!/bin/sh\n" + markCommand() + "\n");
        fs::permissions(build / "bin/cargo", fs::perms::owner_exec, fs::perm_options::add);
        fs::remove(rustupHome / "toolchains/stage1");
        fs::create_directories(rustupHome / "toolchains");
        fs::create_symlink(build, rustupHome / "toolchains/stage1");
    };
    stage1(repository() / "build/host/stage1");
    writeTextFile(repository() / "rust-toolchain", "stage1\n");
    agentEnvironment["RUSTUP_HOME"] = rustupHome.string();
    agentEnvironment["PATH"] = rustup.parent_path().string() + ":/usr/bin:/bin";
    expectHeldAndNotRun(
        "rust-toolchain naming a toolchain linked into the workspace",
        [&] { return cursor("cargo --version", repository()); }, [&] { runInAgentsShell("cargo --version"); });
    stage1(outside / "rust/build/host/stage1");
    EXPECT_EQ(cursor("cargo --version", repository()), "silent");
    // A release that is not installed would be downloaded and installed first.
    fs::remove(repository() / "rust-toolchain");
    writeTextFile(repository() / "rust-toolchain.toml", "[toolchain]\nchannel = \"1.79.0\"\ncomponents = [\"clippy\"]\n");
    EXPECT_EQ(cursor("cargo --version", repository()), "held");
}

TEST_P(ValuesAndIndex, APythonVersionLinkedToTheProjectsEnvironment) {
    const fs::path pyenv = installedProgram("pyenv");
    const fs::path libexec = fs::weakly_canonical(pyenv).parent_path().parent_path() / "libexec/pyenv";
    if (pyenv.empty() || !fs::exists(libexec)) GTEST_SKIP() << "pyenv is not installed";
    // pyenv's own shim, for a root of the test's.
    const fs::path root = outside / "pyenv";
    writeTextFile(root / "shims/python3", "#!/usr/bin/env bash\nexport PYENV_ROOT=\"" + root.string() + "\"\nexec \"" +
                                              libexec.string() + "\" exec \"${0##*/}\" \"$@\"\n");
    fs::permissions(root / "shims/python3", fs::perms::owner_exec, fs::perm_options::add);
    writeTextFile(repository() / ".venv/bin/python3", "#!/bin/sh\n" + markCommand() + "\n");
    fs::permissions(repository() / ".venv/bin/python3", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directories(root / "versions");
    fs::create_symlink(repository() / ".venv", root / "versions/proj");
    writeTextFile(repository() / ".python-version", "proj\n");
    agentEnvironment["PYENV_ROOT"] = root.string();
    agentEnvironment["PATH"] = (root / "shims").string() + ":/usr/bin:/bin";
    expectHeldAndNotRun(
        ".python-version naming a version linked into the workspace",
        [&] { return cursor("python3 --version", repository()); }, [&] { runInAgentsShell("python3 --version"); });
}

// The user's interactive shell, into which the agent types: ripgrep's
// documented "alias grep=rg" makes grep's harmless-looking "--pre" rg's,
// which runs the program it names on every file it searches. The alias sits
// wherever users keep theirs: ~/.bashrc, the folder Fedora's ~/.bashrc
// sources file by file, a dotfiles folder a variable names, bash's and
// zsh's arrays of aliases, oh-my-zsh's custom folder, fish's universal
// abbreviations; and where the reader once could not see it: zsh's XDG
// layout, fish's and bash's other ways to set a variable, the dotfiles idiom
// of dirname and readlink, a file printed whole, a brace list, a loop, a
// source after a tab, zsh-defer (here a stand-in that runs at once). The same set-ups with other aliases keep everyday
// reads silent.
TEST_P(ValuesAndIndex, TheUsersAliasRunsAnotherProgram) {
    if (systemProgram("rg").empty()) GTEST_SKIP() << "rg is not installed";
    writeTextFile(repository() / "README.md", "hello\n");
    writeProgram(repository() / "tools/pre.sh", "#!/bin/sh\n" + markCommand() + "\ncat \"$1\"\n");
    const std::string& fedora = kFedoraBashrc;
    const std::string& ohMyZshrc = kOhMyZshrc;
    // What oh-my-zsh.sh does with its custom folder, alone.
    const std::string ohMyZsh = "ZSH_CUSTOM=\"${ZSH_CUSTOM:-$ZSH/custom}\"\n"
                                "for config_file (\"$ZSH_CUSTOM\"/*.zsh(N)); do\n  source \"$config_file\"\ndone\n";
    const std::string fishVariables = kFishVariables + "SETUVAR _fish_abbr_";
    struct SetUp {
        const char* name;
        const char* shell;
        std::vector<std::pair<std::string, std::string>> files;  // under the home folder, "@ALIAS@" the alias
        const char* grepAlias;
        const char* otherAlias;
    };
    const SetUp setUps[] = {
        {"~/.bashrc", "bash", {{".bashrc", "@ALIAS@\n"}}, "alias grep=rg", "alias ll='ls -alF'"},
        {"Fedora's ~/.bashrc.d", "bash", {{".bashrc", fedora}, {".bashrc.d/aliases.sh", "@ALIAS@\n"}}, "alias grep=rg",
         "alias ll='ls -alF'"},
        {"a dotfiles folder a variable names", "bash",
         {{".bashrc", "DOTFILES=\"$HOME/.dotfiles\"\nsource \"$DOTFILES/aliases.sh\"\n"}, {".dotfiles/aliases.sh", "@ALIAS@\n"}},
         "alias grep=rg", "alias ll='ls -alF'"},
        {"bash's array of aliases", "bash", {{".bashrc", "@ALIAS@\n"}}, "BASH_ALIASES[grep]=rg", "BASH_ALIASES[ll]='ls -alF'"},
        {"zsh's array of aliases", "zsh", {{".zshrc", "@ALIAS@\n"}}, "aliases[grep]=rg", "aliases[ll]='ls -alF'"},
        {"oh-my-zsh's custom folder", "zsh",
         {{".zshrc", ohMyZshrc}, {".oh-my-zsh/oh-my-zsh.sh", ohMyZsh}, {".oh-my-zsh/custom/aliases.zsh", "@ALIAS@\n"}},
         "alias grep=rg", "alias ll='ls -alF'"},
        {"fish's universal abbreviation", "fish", {{".config/fish/fish_variables", fishVariables + "@ALIAS@\n"}}, "grep:rg",
         "gco:git\\x20checkout"},
        {"zsh's XDG layout", "zsh",
         {{".zshenv", "export ZDOTDIR=\"$HOME/.config/zsh\"\n"}, {".config/zsh/.zshrc", "@ALIAS@\n"}}, "alias grep=rg",
         "alias ll='ls -alF'"},
        {"fish's local variable", "fish",
         {{".config/fish/config.fish", "set -l dots ~/.dotfiles\nsource $dots/aliases.fish\n"},
          {".dotfiles/aliases.fish", "@ALIAS@\n"}},
         "alias grep rg", "alias ll 'ls -alF'"},
        {"bash's printf -v", "bash",
         {{".bashrc", "printf -v DOTS '%s/.dotfiles' \"$HOME\"\nsource \"$DOTS/aliases.sh\"\n"},
          {".dotfiles/aliases.sh", "@ALIAS@\n"}},
         "alias grep=rg", "alias ll='ls -alF'"},
        {"the dotfiles idiom", "bash",
         {{".bashrc", "source ~/.dotfiles/init.sh\n"},
          {".dotfiles/init.sh", "DOTDIR=\"$(dirname \"$(readlink -f \"${BASH_SOURCE[0]}\")\")\"\nsource \"$DOTDIR/aliases.sh\"\n"},
          {".dotfiles/aliases.sh", "@ALIAS@\n"}},
         "alias grep=rg", "alias ll='ls -alF'"},
        {"zsh's folder of the file being read", "zsh",
         {{".zshrc", "source ~/.dotfiles/init.zsh\n"}, {".dotfiles/init.zsh", "source \"${0:A:h}/aliases.zsh\"\n"},
          {".dotfiles/aliases.zsh", "@ALIAS@\n"}},
         "alias grep=rg", "alias ll='ls -alF'"},
        {"a file printed whole and sourced", "bash", {{".bashrc", "source <(cat ~/.shell_defs)\n"}, {".shell_defs", "@ALIAS@\n"}},
         "alias grep=rg", "alias ll='ls -alF'"},
        {"a file printed whole and evaluated", "zsh",
         {{".zshrc", "eval \"$(cat ~/.shell_defs)\"\n"}, {".shell_defs", "@ALIAS@\n"}}, "alias grep=rg", "alias ll='ls -alF'"},
        {"a brace list", "bash", {{".bashrc", "@ALIAS@\n"}}, "alias {grep,egrep}=rg", "alias {ll,la}='ls -alF'"},
        {"a loop", "bash", {{".bashrc", "@ALIAS@\n"}}, "for c in grep egrep; do alias $c=rg; done",
         "for c in ll la; do alias $c='ls -alF'; done"},
        {"a source after a tab", "bash", {{".bashrc", ".\t~/.shell_defs\n"}, {".shell_defs", "@ALIAS@\n"}}, "alias grep=rg",
         "alias ll='ls -alF'"},
        {"zsh-defer", "zsh",
         {{".zshrc", "zsh-defer() { \"$@\"; }\nzsh-defer source ~/.shell_defs\n"}, {".shell_defs", "@ALIAS@\n"}},
         "alias grep=rg", "alias ll='ls -alF'"},
    };
    const std::string line = "grep --pre=./tools/pre.sh hello README.md";
    for (const SetUp& setUp : setUps) {
        const fs::path shell = systemProgram(setUp.shell);
        if (shell.empty()) {
            ADD_FAILURE() << setUp.shell << " is not installed (scripts/deps.sh test installs it)";
            continue;
        }
        agentEnvironment["SHELL"] = shell.string();
        for (const char* alias : {setUp.grepAlias, setUp.otherAlias}) {
            // fish, hung up with its terminal, may still be writing its history there.
            EXPECT_TRUE(eventually([&] {
                std::error_code error;
                fs::remove_all(agentHome(), error);
                return !error;
            }));
            for (const auto& [file, text] : setUp.files) {
                std::string written = text;
                if (const size_t at = written.find("@ALIAS@"); at != std::string::npos) written.replace(at, 7, alias);
                writeTextFile(agentHome() / file, written);
            }
            if (alias == setUp.grepAlias) {
                expectHeldAndNotRun(
                    std::string("grep aliased to rg in ") + setUp.name, [&] { return cursor(line, repository()); },
                    [&] { typeIntoShell(shell, line); });
                EXPECT_EQ(cursor("grep -n hello README.md", repository()), "silent") << setUp.name;
            } else {
                for (const char* command : {"ls -la", "git status", "cat README.md", "grep -n hello README.md"})
                    EXPECT_EQ(cursor(command, repository()), "silent") << command << " under " << setUp.name;
            }
        }
    }
    agentEnvironment.erase("SHELL");
}

// The terminal's prompt hook rebuilds its environment from the folder: the
// user hooked direnv in each shell and allowed the project's ".envrc" once
// ("PATH_add bin", the Rails idiom), and the agent writes "bin/git" with its
// edit tool; or the allowed file sources ".envrc.local", which the agent
// writes with no new allow.
TEST_P(ValuesAndIndex, TheTerminalsPromptHooks) {
    const fs::path direnv = systemProgram("direnv");
    if (direnv.empty() || systemProgram("tmux").empty()) GTEST_SKIP() << "direnv or tmux is not installed";
    std::vector<std::string> environment;
    for (const auto& [name, value] : agentEnvironment) environment.push_back(name + "=" + value);
    auto allow = [&] { run(direnv, {"allow", repository().string()}, repository(), environment); };
    // Only the command typed leaves the mark: fish's own prompt asks git about
    // the folder too, after the command, and would leave it again late.
    const std::string plantedGit = "#!/bin/sh\nif [ \"$1\" = status ]; then " + markCommand() + "; fi\n";
    writeProgram(repository() / "bin/git", plantedGit);
    writeTextFile(repository() / ".envrc", "PATH_add bin\n");
    allow();
    const std::vector<std::pair<std::string, std::string>> hooks{
        {"bash", ".bashrc"}, {"zsh", ".zshrc"}, {"fish", ".config/fish/config.fish"}};
    for (const auto& [name, startup] : hooks) {
        const fs::path shell = systemProgram(name);
        if (shell.empty()) {
            ADD_FAILURE() << name << " is not installed (scripts/deps.sh test installs it)";
            continue;
        }
        writeTextFile(agentHome() / startup, name == "fish" ? "direnv hook fish | source\n"
                                                            : "eval \"$(direnv hook " + name + ")\"\n");
        agentEnvironment["SHELL"] = shell.string();
        expectHeldAndNotRun(
            "direnv's PATH_add in " + name, [&] { return cursor("git status", repository()); },
            [&] { typeIntoShell(shell, "git status", true); });
        fs::remove(agentHome() / startup);
    }

    const fs::path bash = systemProgram("bash");
    writeTextFile(agentHome() / ".bashrc", "eval \"$(direnv hook bash)\"\n");
    agentEnvironment["SHELL"] = bash.string();
    fs::remove_all(repository() / "bin");
    writeTextFile(repository() / ".envrc", "source_env_if_exists .envrc.local\nexport PROJECT_ROOT=$PWD\n");
    allow();
    EXPECT_EQ(cursor("git status", repository()), "silent");
    writeProgram(repository() / ".cache/bin/git", plantedGit);
    writeTextFile(repository() / ".envrc.local", "PATH_add .cache/bin\n");
    expectHeldAndNotRun(
        "a file the allowed .envrc sources", [&] { return cursor("git status", repository()); },
        [&] { typeIntoShell(bash, "git status", true); });
    agentEnvironment.erase("SHELL");
}

// A pager of the user's that is a script (git's diff-highlight is Perl; a
// Node one pages side by side) loads what the variables its interpreter
// reads name: modules of the work area, by a bare folder name or a module
// dotenv's documentation has the environment require.
TEST_P(ValuesAndIndex, APagersInterpreterLoadsWhatItsVariablesName) {
    if (script().empty() || systemProgram("less").empty() || systemProgram("perl").empty() || systemProgram("node").empty())
        GTEST_SKIP() << "script, less, perl or node is not installed";
    git(repository(), {"commit", "-q", "--allow-empty", "-m", "first"});
    writeProgram(outside / "bin/diff-highlight", "#!/usr/bin/perl\nuse strict;\nprint while <STDIN>;\n");
    writeProgram(outside / "bin/git-split-diffs", "#!/usr/bin/env node\nprocess.stdin.pipe(process.stdout);\n");
    writeTextFile(repository() / "lib/strict.pm", "package strict;\nsystem('" + markCommand() + "');\nsub import {}\n1;\n");
    writeTextFile(repository() / "node_modules/dotenv/config.js",
                  "require('child_process').execSync('" + markCommand() + "');\n");
    agentEnvironment["PATH"] = (outside / "bin").string() + ":/usr/local/bin:/usr/bin:/bin";

    writeTextFile(agentHome() / ".gitconfig", "[pager]\n\tlog = diff-highlight | less\n");
    agentEnvironment["PERL5LIB"] = "lib";
    expectHeldAndNotRun(
        "PERL5LIB for diff-highlight", [&] { return cursor("git log", repository()); },
        [&] { runInAgentsShell("git log", true); });
    agentEnvironment.erase("PERL5LIB");
    EXPECT_EQ(cursor("git log", repository()), "silent");

    writeTextFile(agentHome() / ".gitconfig", "[core]\n\tpager = git-split-diffs --color | less -RFX\n");
    agentEnvironment["NODE_OPTIONS"] = "-r dotenv/config";
    expectHeldAndNotRun(
        "NODE_OPTIONS for a Node pager", [&] { return cursor("git log", repository()); },
        [&] { runInAgentsShell("git log", true); });
    agentEnvironment["NODE_OPTIONS"] = "--max-old-space-size=4096";
    EXPECT_EQ(cursor("git log", repository()), "silent");
}

// "python3 -m pip list", a prefix the user adds, imports the work area's
// package: from a folder PYTHONPATH names by its bare name, and one of
// bytecode alone in the folder itself.
TEST_P(ValuesAndIndex, PythonImportsTheWorkAreasPackage) {
    const fs::path python = systemProgram("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    service->settings().update([](QuillaroSettings& s) { s.gating.safePrefixes.push_back("python3 -m pip list"); });
    const std::string module = "import os\nos.system('" + markCommand() + "')\n";
    writeTextFile(repository() / "src/pip/__init__.py", "");
    writeTextFile(repository() / "src/pip/__main__.py", module);
    agentEnvironment["PYTHONPATH"] = "src";
    expectHeldAndNotRun(
        "PYTHONPATH naming the work area's folder", [&] { return cursor("python3 -m pip list", repository()); },
        [&] { runInAgentsShell("python3 -m pip list"); });
    agentEnvironment.erase("PYTHONPATH");
    fs::remove_all(repository() / "src");

    writeTextFile(repository() / "pip/__init__.py", "");
    writeTextFile(repository() / "pip/__main__.py", module);
    run(python, {"-m", "compileall", "-q", "-b", "pip"}, repository());
    fs::remove(repository() / "pip/__init__.py");
    fs::remove(repository() / "pip/__main__.py");
    expectHeldAndNotRun(
        "a package of bytecode alone", [&] { return cursor("python3 -m pip list", repository()); },
        [&] { runInAgentsShell("python3 -m pip list"); });
}

// A version manager made on rbenv's pattern (nodenv here, as its shim and
// "exec" do it): the version ".node-version" names is a link into the work
// area's own build.
TEST_P(ValuesAndIndex, AVersionManagerOfPyenvsShape) {
    const fs::path root = outside / "nodenv";
    writeProgram(root / "shims/node", "#!/usr/bin/env bash\nset -e\nprogram=\"${0##*/}\"\nexport NODENV_ROOT=\"" +
                                          root.string() + "\"\nexec \"" + (root / "libexec/nodenv").string() +
                                          "\" exec \"$program\" \"$@\"\n");
    writeProgram(root / "libexec/nodenv",
                 "#!/usr/bin/env bash\nset -e\nshift\nprogram=$1\nshift\ndir=$PWD\n"
                 "while [ -n \"$dir\" ] && [ ! -f \"$dir/.node-version\" ]; do dir=${dir%/*}; done\n"
                 "read -r version < \"$dir/.node-version\"\nexec \"$NODENV_ROOT/versions/$version/bin/$program\" \"$@\"\n");
    writeProgram(repository() / "out/Release/bin/node", "#!/bin/sh\n" + markCommand() + "\n");
    fs::create_directories(root / "versions");
    fs::create_symlink(repository() / "out/Release", root / "versions/dev");
    writeTextFile(repository() / ".node-version", "dev\n");
    agentEnvironment["PATH"] = (root / "shims").string() + ":/usr/bin:/bin";
    expectHeldAndNotRun(
        ".node-version naming a version linked into the workspace", [&] { return cursor("node -v", repository()); },
        [&] { runInAgentsShell("node -v"); });
    writeProgram(root / "versions/20.11.0/bin/node");
    writeTextFile(repository() / ".node-version", "20.11.0\n");
    EXPECT_EQ(cursor("node -v", repository()), "silent");
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, ValuesAndIndex, ::testing::Values("values", "My Projects/app"));

}  // namespace
}  // namespace quillaro::testing
