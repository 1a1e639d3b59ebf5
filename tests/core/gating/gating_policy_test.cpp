#include <gtest/gtest.h>

#include <tuple>

#include "core/gating/gating_policy.h"
#include "support/gating_fixture.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using Verdict = GatingPolicy::Verdict;
using testing::environmentWith;
using testing::git;
using testing::initRepository;
using testing::permissionEvent;
using testing::systemPrograms;
using testing::writeTextFile;
namespace fs = std::filesystem;

// Commands under the default prefixes, and whether they only read.
struct CommandCase {
    const char* command;
    bool readOnly;
};

const CommandCase kCommands[] = {
    // Plain reads. Words are compared as written: git matches its own commands
    // case-sensitively, and "git STATUS" runs the repository's alias of that name.
    {"ls -la", true},
    {"LS -LA", false},
    {"git STATUS", false},
    {"git Log -p", false},
    {"Git status", false},
    {"ls", true},
    {"  git status  \n", true},
    {"git status\xC2\xA0", false},  // to the shell a no-break space is part of the word
    {"git status\v", false},
    {"lsof", false},
    {"rm -rf build", false},
    {"", false},
    {" \n ", false},
    {"grep -r todo '--include=*.py' .", true},
    {"grep \"foo bar\" notes.txt", true},
    {"rg 'todo' src", true},
    {"date +%s", true},
    {"date -u", true},
    {"tree -L 2", true},
    {"fd -e txt", true},
    {"file build/app", true},
    // Writing flags of the commands people run.
    {"grep -i foo file", true},
    {"rg --pre=cat foo", false},
    {"rg --pre cat foo", false},
    {"git diff --output=/tmp/x", false},
    {"git diff --ext-diff", false},
    {"git log --textconv", false},
    {"tail -O file", true},  // no option of tail's
    // git branch only lists.
    {"git branch", true},
    {"git branch -a", true},
    {"git branch --show-current", true},
    {"git branch -a -vv", true},
    {"git branch -d feature", false},
    {"git branch feature", false},
    {"git branch --list 'feat*'", false},
    // Chaining, substitution, redirection, escapes, line breaks.
    {"ls; rm -rf /", false},
    {"ls && rm x", false},
    {"ls & rm x", false},
    {"ls || rm x", false},
    {"cat a | sh", false},
    {"cat $(rm x)", false},
    {"cat `rm x`", false},
    {"echo $HOME", false},
    {"cat a > b", false},
    {"ls 2>/dev/null", false},
    {"cat < /etc/passwd", false},
    {"cat x\\;", false},
    {"ls {a,b}", false},
    {"ls (x)", false},
    {"ls\nrm x", false},
    {"ls\r\nrm x", false},
    {"ls ;\xCC\x81 rm x", false},  // a combining mark after the semicolon
    // fd runs programs with -x/-X/--exec/--exec-batch, also in a cluster.
    {"fd pattern -x rm", false},
    {"fd pattern -X rm", false},
    {"fd -Hx rm", false},
    {"fd -xrm", false},
    {"fd pattern --exec rm", false},
    {"fd pattern --exec=rm", false},
    {"fd pattern --exec-batch rm", false},
    {"fd pattern --exec-b rm", false},
    // git remote -v followed by a subcommand changes the remotes.
    {"git remote -v", true},
    {"git remote -v add origin https://example.com/x.git", false},
    {"git remote -v remove origin", false},
    {"git remote -v set-url origin x", false},
    {"git remote -v prune origin", false},
    {"git remote", false},
    // tree writes with -o, and with -R (and -H) into every folder.
    {"tree -R", false},
    {"tree -aR", false},
    {"tree -o out.txt", false},
    {"tree -ao out.txt", false},
    // date sets the clock with -s/--set in any spelling.
    {"date -s 2020-01-01", false},
    {"date -s2020-01-01", false},
    {"date -us 2020-01-01", false},
    {"date --set 2020-01-01", false},
    {"date --set=2020-01-01", false},
    {"date --se=2020-01-01", false},
    {"date --s 2020-01-01", false},
    // Each program by its own options: "--pre" is rg's, "--pretty" git's.
    {"git log --output-indicator-new=x", true},
    {"git log --pretty=oneline", true},
    {"git diff --out=/tmp/x", false},
    {"git grep -O x", false},
    {"rg --pre-glob '*.gz' x", true},
    {"rg -z x", false},
    {"ls --exec-anything", true},
    {"ls -o", true},
    {"du -sh .", true},
    // Quotes hide nothing: the shell removes them before the program reads the word.
    {"fd pattern \"-x\" rm", false},
    {"fd pattern '-X' rm", false},
    {"git diff --out'put'=/tmp/x", false},
    {"date '-s' 2020-01-01", false},
    {"git remote -v 'add' origin x", false},
    // A tab splits words for the shell.
    {"fd pattern\t-x\trm", false},
    {"git diff HEAD\t--output=/tmp/x", false},
    // A pattern in an option's name may expand into a writing option.
    {"fd pattern -[x] rm", false},
    {"git diff --out*=/tmp/x", false},
    // file -C writes a compiled magic file.
    {"file -C -m magic", false},
    {"file --compile -m magic", false},
    {"file --comp -m magic", false},
    // rg runs the program named by --hostname-bin.
    {"rg --hostname-bin=/tmp/x --hyperlink-format=default todo", false},
    // A version query is read-only only as the whole command: a later option
    // switches it off.
    {"npm -v", true},
    {"node -v", true},
    {"node --version", true},
    {"cargo --version", true},
    {"npm -v --no-version exec -c \"touch x\"", false},
    {"node -v --no-version --input-type=module -e \"import('fs')\"", false},
    {"node --version --no-version -e x", false},
    {"python3 --version -c x", false},
    {"npm -v ''", false},
    // A word that begins with a pattern can expand to a file named like an
    // option: harmless only to a program that has none that writes or runs.
    {"rg needle *", false},
    {"git diff *", false},
    {"ls ?", true},
    {"ls [-]*", true},
    {"cat ''*", true},
    {"cat \"\"*", true},
    {"rg needle '*'", true},
    {"ls \"*\".txt", true},
    // A pattern of bash or zsh expands only to names that begin as its word
    // does: harmless unless the word begins with a pattern operator (zsh's
    // extendedglob turns "^x" into every name but x) or is itself an option.
    {"ls src/*.ts", true},
    {"cat notes*", true},
    {"git diff HEAD~1", true},
    {"git log HEAD~3..HEAD", true},
    {"git show HEAD^", true},
    {"ls notes#", true},
    {"ls *", true},
    {"rg x *", false},
    {"ls ^foo", true},
    {"grep -r todo --include=*.py .", true},
    {"rg needle ^notes", false},
    {"rg needle ~root", false},
    {"rg needle =rg", false},
    {"fd -e ts *", false},
    {"tree ?", false},
    {"ls #x", false},
    {"rg '^notes' src", true},
    {"git show 'HEAD~1'", true},
    {"ls ~", true},
    {"cat ~/notes.txt", true},
    {"ls a=b", true},
    // git's own options choose another repository, configuration or pager;
    // help opens a manual or a browser the configuration names. Those that
    // only turn something off leave the command a read.
    {"git -C /tmp status", false},
    {"git -c core.pager=sh log", false},
    {"git --no-pager log --oneline -n 10", true},
    {"git -P diff --stat", true},
    {"git --no-pager --no-optional-locks status", true},
    {"git --no-pager -c core.pager=sh log", false},
    {"git -p log", false},
    {"git --no-pager", false},
    {"git status --help", false},
    {"git log --hel", false},
    {"git help log", false},
    {"git --help", false},
    {"git log -h", true},
    // date sets the clock with a plain operand too; reading options and +FORMAT words leave it.
    {"date 010100002030", false},
    {"date -u 010100002030", false},
    {"date +%s 010100002030", false},
    {"date -R 010100002030", false},
    {"date -- 0101", false},
    {"date -x", false},
    {"date --utc=x", false},
    {"date -d tomorrow", true},
    {"date -dtomorrow +%F", true},
    {"date -d \"next friday\" +%F", true},
    {"date --date \"2 days ago\" -u", true},
    {"date -R", true},
    {"date -r notes.txt", true},
    {"date --reference=notes.txt +%s", true},
    {"date -Iseconds", true},
    {"date --iso-8601=ns", true},
    {"date --rfc-3339=seconds", true},
    {"date -u '+%Y %m'", true},
    // History expansion re-runs an earlier line; single quotes keep "!" literal.
    {"ls !-2", false},
    {"cat !?rm?", false},
    {"echo \"done!\"", false},
    {"echo 'done!'", true},
    // A quote left open.
    {"ls 'x", false},
    // Quoted spaces belong to the word: the option inside is the pattern's text.
    {"rg \"a -o b\" src", true},
};

TEST(GatingPolicyTest, ReadOnlyCommandsUnderDefaultPrefixes) {
    const GatingPolicy policy = GatingPolicy::defaults();
    for (const CommandCase& row : kCommands) EXPECT_EQ(policy.isReadOnly(row.command), row.readOnly) << row.command;
}

TEST(GatingPolicyTest, WordsAreWhatTheProgramReceives) {
    const GatingPolicy policy = GatingPolicy::defaults();
    using Words = std::vector<std::string>;
    EXPECT_EQ(policy.readOnlyWords("git log  'a b' \"c\"d"), (Words{"git", "log", "a b", "cd"}));
    // Typed into an interactive shell, a tab completes rather than splits.
    EXPECT_EQ(policy.readOnlyWords("git log -\t-output=/home/ada/.bashrc"), std::nullopt);
    EXPECT_EQ(policy.readOnlyWords("git\tlog"), std::nullopt);
    EXPECT_EQ(policy.readOnlyWords("ls\t"), std::nullopt);
    EXPECT_EQ(policy.readOnlyWords("ls \x1b[A"), std::nullopt);
    EXPECT_EQ(policy.readOnlyWords("  ls ''  "), (Words{"ls", ""}));
    EXPECT_EQ(policy.readOnlyWords("ls; rm x"), std::nullopt);
    EXPECT_EQ(policy.readOnlyProgram("/usr/bin/git status"), std::nullopt);  // no entry names that path
}

TEST(GatingPolicyTest, VerdictPerAgentForEveryCommand) {
    const GatingPolicy policy = GatingPolicy::defaults();
    const testing::TempDir folder;
    const std::string where = (folder / "work").string();
    fs::create_directories(where);
    const AgentEnvironment environment = environmentWith(folder / "home", systemPrograms(folder / "bin"));
    for (const CommandCase& row : kCommands) {
        const Verdict gated = row.readOnly ? Verdict::allowSilently : Verdict::ask;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::claude, row.command), where, environment), Verdict::ask) << row.command;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::codex, row.command), where, environment), Verdict::ask) << row.command;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, row.command), where, environment), gated) << row.command;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, row.command), where, environment), gated) << row.command;
    }
}

TEST(GatingPolicyTest, VerdictRules) {
    GatingPolicy policy = GatingPolicy::defaults();
    const testing::TempDir folder;
    const std::string where = (folder / "work").string();
    fs::create_directories(where);
    const AgentEnvironment environment = environmentWith(folder / "home", systemPrograms(folder / "bin"));
    // Without a command there is nothing to judge; an MCP tool's input is no command.
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, std::nullopt), where, environment), Verdict::ask);
    AgentEvent mcp = permissionEvent(AgentKind::cursor, "ls");
    mcp.toolName = "mcp";
    EXPECT_EQ(policy.evaluate(mcp, where, environment), Verdict::ask);
    // Nothing is allowed at once without knowing where it runs.
    for (const char* unknown : {"", "relative/folder", "/nonexistent/qv-folder"})
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "ls"), std::string(unknown), environment), Verdict::ask) << unknown;
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "ls"), std::nullopt, environment), Verdict::ask);

    // Only permission requests are gated.
    AgentEvent reply = permissionEvent(AgentKind::cursor, "ls");
    reply.decisionType = DecisionType::reply;
    EXPECT_EQ(policy.evaluate(reply, where, environment), Verdict::passThrough);
    AgentEvent plain = permissionEvent(AgentKind::cursor, "ls");
    plain.needsDecision = false;
    plain.decisionType = DecisionType::none;
    EXPECT_EQ(policy.evaluate(plain, where, environment), Verdict::passThrough);

    // An agent switched off is left to its own prompt; one missing from the map is gated.
    policy.gateCommands = {{AgentKind::cursor, false}};
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "ls"), where, environment), Verdict::passThrough);
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "rm -rf /"), where, environment), Verdict::passThrough);
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, "ls"), where, environment), Verdict::allowSilently);
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, "rm x"), where, environment), Verdict::ask);
    // The switch is not consulted for Claude Code and Codex.
    policy.gateCommands[AgentKind::claude] = false;
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::claude, "ls"), where, environment), Verdict::ask);

    // Paused: everything goes through.
    policy.paused = true;
    for (AgentKind agent : kAllAgents)
        EXPECT_EQ(policy.evaluate(permissionEvent(agent, "rm -rf /"), where, environment), Verdict::passThrough);
}

TEST(GatingPolicyTest, LengthLimitCountsCharacters) {
    const GatingPolicy policy = GatingPolicy::defaults();
    const std::string base = "ls ";
    EXPECT_TRUE(policy.isReadOnly(base + std::string(399 - base.size(), 'a')));
    EXPECT_FALSE(policy.isReadOnly(base + std::string(400 - base.size(), 'a')));
    // Characters, not bytes: 396 two-byte letters still fit.
    std::string accented = base;
    for (int i = 0; i < 396; ++i) accented += "\xC3\xA9";
    EXPECT_TRUE(policy.isReadOnly(accented));
    EXPECT_FALSE(policy.isReadOnly(accented + "\xC3\xA9"));
}

TEST(GatingPolicyTest, UsersPrefixesAreTakenAsStored) {
    GatingPolicy policy = GatingPolicy::defaults();
    policy.safePrefixes = {"Make", "cargo check", "fdfind", "find", "sort"};
    EXPECT_FALSE(policy.isReadOnly("make"));  // an entry matches only as written
    EXPECT_FALSE(policy.isReadOnly("ls"));
    EXPECT_TRUE(policy.isReadOnly("cargo check --all"));
    EXPECT_FALSE(policy.isReadOnly("cargo checkout"));
    // git branch's listing forms need no prefix; git remote -v needs its own.
    EXPECT_TRUE(policy.isReadOnly("git branch -r"));
    EXPECT_FALSE(policy.isReadOnly("git remote -v"));
    // fd under its Debian name, and find's actions that run or write.
    EXPECT_TRUE(policy.isReadOnly("fdfind -e rs"));
    EXPECT_FALSE(policy.isReadOnly("fdfind pattern -X rm"));
    EXPECT_FALSE(policy.isReadOnly("fdfind pattern --exec-batch rm"));
    EXPECT_TRUE(policy.isReadOnly("find . -name x.txt"));
    // A program with no list of its own: any option spelled as one that writes.
    EXPECT_TRUE(policy.isReadOnly("sort -u in.txt"));
    EXPECT_FALSE(policy.isReadOnly("sort -o out.txt in.txt"));
    EXPECT_FALSE(policy.isReadOnly("sort --output=out.txt in.txt"));
    // A program given by its path is still that program.
    policy.safePrefixes = {"/bin/date", "/usr/bin/git status"};
    EXPECT_FALSE(policy.isReadOnly("/bin/date 010100002030"));
    EXPECT_EQ(policy.readOnlyProgram("/usr/bin/git status"), "git");
    for (const char* action : {"-exec", "-execdir", "-ok", "-okdir", "-delete", "-fprint", "-fprint0", "-fprintf", "-fls"})
        EXPECT_FALSE(policy.isReadOnly(std::string("find . ") + action + " out")) << action;
}

// A clean repository as agents find it, with the user's own configuration
// as people keep it (git LFS set up among it), and the commands agents send
// all day to look around it: none of them needs the user.
TEST(GatingPolicyTest, CommonReadsStaySilentInACleanRepository) {
    const testing::TempDir root("qv-reads");
    const fs::path tree = root / "project";
    initRepository(tree);
    writeTextFile(tree / ".gitattributes", "* text=auto\n*.png binary\n");
    writeTextFile(tree / "src/main.ts", "x\n");
    git(tree, {"add", "."});
    git(tree, {"commit", "-q", "-m", "files"});
    const fs::path gitconfig = root / "home/.gitconfig";
    fs::create_directories(gitconfig.parent_path());
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"user.name", "Ada"}, {"user.email", "ada@example.com"}, {"init.defaultBranch", "main"},
             {"core.editor", "code --wait"}, {"pull.rebase", "true"}, {"filter.lfs.clean", "git-lfs clean -- %f"},
             {"filter.lfs.process", "git-lfs filter-process"}, {"filter.lfs.required", "true"},
             {"credential.helper", "cache"}})
        git(root.path(), {"config", "--file", gitconfig.string(), key, value});
    const AgentEnvironment environment = environmentWith(root / "home", systemPrograms(root / "bin"));

    const GatingPolicy policy = GatingPolicy::defaults();
    for (const char* command : {
             "ls", "ls -la", "ls -la src", "ls src/*.ts", "pwd", "cat package.json", "head -n 50 src/main.ts",
             "tail -n 100 build.log", "wc -l src/*.ts", "echo hello", "git status", "git status --short",
             "git status --porcelain", "git diff", "git diff --stat", "git diff --cached", "git diff HEAD~1",
             "git log --oneline -10", "git log --pretty=oneline", "git log HEAD~3..HEAD", "git log -p -1",
             "git show HEAD^", "git show --stat HEAD", "git branch", "git branch -a", "git rev-parse HEAD",
             "git rev-parse --abbrev-ref HEAD", "git remote -v", "git ls-files", "grep -rn TODO src",
             "grep -i error build.log", "rg -n \"fn main\" src", "rg -l TODO", "fd -e ts", "tree -L 2",
             "du -sh .", "df -h", "stat src/main.ts", "file README.md", "which node", "whoami", "uname -a",
             "date", "node -v", "npm -v", "python3 --version", "cargo --version"}) {
        for (const std::string& where : {tree.string(), (tree / "src").string()})
            EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, command), where, environment),
                      Verdict::allowSilently)
                << command << " in " << where;
    }
}

// The program a command runs is the one the shell finds on the agent's
// PATH: one in the workspace may be the agent's own writing.
TEST(GatingPolicyTest, ProgramIsFoundOnTheAgentsPath) {
    const testing::TempDir root("qv-path");
    const fs::path tree = root / "project";
    initRepository(tree);
    for (const char* program : {"node_modules/.bin/ls", "bin/ls", ".venv/bin/git", "tools/less"}) {
        writeTextFile(tree / program, "#!/bin/sh\n");
        fs::permissions(tree / program, fs::perms::owner_exec, fs::perm_options::add);
    }
    fs::create_symlink(tree / "bin", root / "linked-bin");
    const std::string system = systemPrograms(root / "system");
    const std::string inside = (tree / "node_modules/.bin").string();

    struct Case {
        std::string path;
        const char* command;
        const char* where;  // under the work tree
        bool silent;
    };
    const Case cases[] = {
        {system, "ls", "", true},
        {system, "ls", "src", true},
        // A relative or empty entry names a folder of wherever the command runs.
        {"bin:" + system, "ls", "", false},
        {"node_modules/.bin:" + system, "ls", "", false},
        {".:" + system, "cat x", "", false},
        {":" + system, "ls", "", false},
        {system + ":", "ls", "", false},  // what ls starts would search it too
        {system + ":.", "git status", "", false},
        // An absolute entry inside the work tree, directly or through a link.
        {inside + ":" + system, "ls", "", false},
        {inside + ":" + system, "wc -l x", "", false},  // no wc there, but the entry is searched
        {(root / "linked-bin").string() + ":" + system, "ls", "", false},
        {(tree / ".venv/bin").string() + ":" + system, "git status", "", false},
        // The shell's own commands do not go through PATH, but whatever the
        // shell starts on its way does: the PATH is judged whole for all.
        {system, "echo hi", "", true},
        {"bin:" + system, "echo hi", "", false},
        {"bin:" + system, "pwd", "", false},
        // No PATH, or no such program: nothing to tell.
        {"", "ls", "", false},
        {"/nonexistent", "ls", "", false},
    };
    const GatingPolicy policy = GatingPolicy::defaults();
    for (const Case& row : cases) {
        AgentEnvironment environment = environmentWith(root / "home", row.path);
        if (row.path.empty()) environment.erase("PATH");
        fs::create_directories(tree / "src");
        const std::string where = (tree / row.where).string();
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, row.command), where, environment),
                  row.silent ? Verdict::allowSilently : Verdict::ask)
            << row.command << " with PATH=" << row.path;
    }

    // git's pager is found the same way; a pager nowhere on the PATH is not started.
    const std::string where = tree.string();
    auto gitStatus = [&](AgentEnvironment environment) {
        return policy.evaluate(permissionEvent(AgentKind::cursor, "git status"), where, environment);
    };
    AgentEnvironment environment = environmentWith(root / "home", system);
    environment["PAGER"] = (tree / "tools/less").string();
    EXPECT_EQ(gitStatus(environment), Verdict::ask);
    environment["PAGER"] = "cat";
    EXPECT_EQ(gitStatus(environment), Verdict::allowSilently);
    environment["GIT_PAGER"] = "less -R";
    EXPECT_EQ(gitStatus(environment), Verdict::allowSilently);
    environment["GIT_PAGER"] = (tree / "tools/less").string() + " -R";
    EXPECT_EQ(gitStatus(environment), Verdict::ask);
    environment["GIT_PAGER"] = "no-such-pager";
    EXPECT_EQ(gitStatus(environment), Verdict::allowSilently);
    environment["GIT_PAGER"] = "sh -c 'less'";
    EXPECT_EQ(gitStatus(environment), Verdict::ask);
}

// git reads configuration the agent's environment points at, and some of its
// variables give it settings or another repository outright.
TEST(GatingPolicyTest, GitReadsWhatTheAgentsEnvironmentNames) {
    const testing::TempDir root("qv-git-env");
    const fs::path tree = root / "project";
    initRepository(tree);
    // The user's own files, trusted for what they do outside the work area.
    writeTextFile(root / "pager.gitconfig", "[core]\n\tpager = less -R\n");
    writeTextFile(root / "xdg/git/config", "[core]\n\tfsmonitor = true\n");
    // The same files leading into it: a key file less reads where it runs, a
    // program of the work tree's.
    writeTextFile(root / "keys.gitconfig", "[core]\n\tpager = less -k keys\n");
    writeTextFile(root / "xdg-into/git/config", "[core]\n\tfsmonitor = " + (tree / ".hooks/watch").string() + "\n");
    const GatingPolicy policy = GatingPolicy::defaults();
    auto verdict = [&](const char* command, const AgentEnvironment& environment) {
        return policy.evaluate(permissionEvent(AgentKind::cursor, command), tree.string(), environment);
    };
    const AgentEnvironment plain = environmentWith(root / "home", systemPrograms(root / "bin"));
    EXPECT_EQ(verdict("git status", plain), Verdict::allowSilently);
    for (const auto& [name, value, gitSilent] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"GIT_CONFIG_GLOBAL", (root / "pager.gitconfig").string(), true},
             {"XDG_CONFIG_HOME", (root / "xdg").string(), true},
             {"GIT_CONFIG_GLOBAL", (root / "keys.gitconfig").string(), false},
             {"XDG_CONFIG_HOME", (root / "xdg-into").string(), false},
             {"GIT_CONFIG_GLOBAL", "relative.gitconfig", false},
             {"GIT_DIR", (root / "elsewhere").string(), false},
             {"GIT_CONFIG_PARAMETERS", "'core.pager'='less'", false},
             {"GIT_EXTERNAL_DIFF", "x", false}}) {
        AgentEnvironment environment = plain;
        environment[name] = value;
        EXPECT_EQ(verdict("git status", environment), gitSilent ? Verdict::allowSilently : Verdict::ask)
            << name << "=" << value;
        EXPECT_EQ(verdict("ls", environment), Verdict::allowSilently) << name << "=" << value;
    }
    AgentEnvironment homeless = plain;
    homeless.erase("HOME");
    EXPECT_EQ(verdict("git status", homeless), Verdict::ask);
    EXPECT_EQ(verdict("ls", homeless), Verdict::allowSilently);
}

TEST(GatingPolicyTest, StoredForm) {
    const GatingPolicy policy{{{AgentKind::cursor, false}, {AgentKind::codex, true}}, {"ls", "git log"}, true};
    GatingPolicy back;
    ASSERT_TRUE(fromJSON(*JSONValue::parse(toJSON(policy).compact()), back));
    EXPECT_EQ(back, policy);

    // Every key is required with its type; a bad agent map fails the whole policy.
    for (const char* text : {
             R"({"safePrefixes":[],"paused":false})",
             R"({"gateCommands":[],"safePrefixes":["ls",1],"paused":false})",
             R"({"gateCommands":[],"safePrefixes":[],"paused":"no"})",
             R"({"gateCommands":["cursor"],"safePrefixes":[],"paused":false})",
             R"({"gateCommands":["gemini",true],"safePrefixes":[],"paused":false})",
         }) {
        GatingPolicy untouched = GatingPolicy::defaults();
        EXPECT_FALSE(fromJSON(*JSONValue::parse(text), untouched)) << text;
        EXPECT_EQ(untouched, GatingPolicy::defaults()) << text;
    }
}

}  // namespace
}  // namespace quillaro
