#include <gtest/gtest.h>

#include "core/model/gating_policy.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

using Verdict = GatingPolicy::Verdict;

AgentEvent permissionEvent(AgentKind agent, std::optional<std::string> command) {
    AgentEvent event;
    event.agent = agent;
    event.sessionId = "s1";
    event.kind = EventKind::permissionRequested;
    event.detail = std::move(command);
    event.needsDecision = true;
    event.decisionType = DecisionType::permission;
    return event;
}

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
    {"grep -i foo file", false},
    {"rg --pre=cat foo", false},
    {"rg --pre cat foo", false},
    {"git diff --output=/tmp/x", false},
    {"git diff --ext-diff", false},
    {"git log --textconv", false},
    {"tail -O file", false},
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
    // Options spelled from --output, --pre, --exec.
    {"git log --output-indicator-new=x", false},
    {"git log --pretty=oneline", false},
    {"rg --pre-glob '*.gz' x", false},
    {"ls --exec-anything", false},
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
    // A word that begins with a pattern can expand to a file named like an option.
    {"rg needle *", false},
    {"git diff *", false},
    {"ls ?", false},
    {"ls [-]*", false},
    {"cat ''*", false},
    {"cat \"\"*", false},
    {"rg needle '*'", true},
    {"ls \"*\".txt", true},
    // Any pattern operator of bash or zsh, wherever it stands in an unquoted
    // word: zsh's extendedglob turns "^x" into every name but x.
    {"ls src/*.ts", false},
    {"cat notes*", false},
    {"grep -r todo --include=*.py .", false},
    {"rg needle ^notes", false},
    {"ls notes#", false},
    {"git show HEAD~1", false},
    {"git show HEAD^", false},
    {"ls ~root", false},
    {"ls =ls", false},
    {"rg '^notes' src", true},
    {"git show 'HEAD~1'", true},
    {"ls ~", true},
    {"cat ~/notes.txt", true},
    {"ls a=b", true},
    // git's own options choose another repository, configuration or pager;
    // help opens a manual or a browser the configuration names.
    {"git -C /tmp status", false},
    {"git -c core.pager=sh log", false},
    {"git --no-pager log", false},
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
    EXPECT_EQ(policy.readOnlyWords("git\tlog  'a b' \"c\"d"), (Words{"git", "log", "a b", "cd"}));
    EXPECT_EQ(policy.readOnlyWords("  ls ''  "), (Words{"ls", ""}));
    EXPECT_EQ(policy.readOnlyWords("ls; rm x"), std::nullopt);
    EXPECT_EQ(policy.readOnlyProgram("/usr/bin/git status"), std::nullopt);  // no entry names that path
}

TEST(GatingPolicyTest, VerdictPerAgentForEveryCommand) {
    const GatingPolicy policy = GatingPolicy::defaults();
    const testing::TempDir folder;
    const std::string where = folder.path().string();
    for (const CommandCase& row : kCommands) {
        const Verdict gated = row.readOnly ? Verdict::allowSilently : Verdict::ask;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::claude, row.command), where), Verdict::ask) << row.command;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::codex, row.command), where), Verdict::ask) << row.command;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, row.command), where), gated) << row.command;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, row.command), where), gated) << row.command;
    }
}

TEST(GatingPolicyTest, VerdictRules) {
    GatingPolicy policy = GatingPolicy::defaults();
    const testing::TempDir folder;
    const std::string where = folder.path().string();
    // Without a command there is nothing to judge; an MCP tool's input is no command.
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, std::nullopt), where), Verdict::ask);
    AgentEvent mcp = permissionEvent(AgentKind::cursor, "ls");
    mcp.toolName = "mcp";
    EXPECT_EQ(policy.evaluate(mcp, where), Verdict::ask);
    // Nothing is allowed at once without knowing where it runs.
    for (const char* unknown : {"", "relative/folder", "/nonexistent/qv-folder"})
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "ls"), std::string(unknown)), Verdict::ask) << unknown;
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "ls"), std::nullopt), Verdict::ask);

    // Only permission requests are gated.
    AgentEvent reply = permissionEvent(AgentKind::cursor, "ls");
    reply.decisionType = DecisionType::reply;
    EXPECT_EQ(policy.evaluate(reply, where), Verdict::passThrough);
    AgentEvent plain = permissionEvent(AgentKind::cursor, "ls");
    plain.needsDecision = false;
    plain.decisionType = DecisionType::none;
    EXPECT_EQ(policy.evaluate(plain, where), Verdict::passThrough);

    // An agent switched off is left to its own prompt; one missing from the map is gated.
    policy.gateCommands = {{AgentKind::cursor, false}};
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "ls"), where), Verdict::passThrough);
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, "rm -rf /"), where), Verdict::passThrough);
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, "ls"), where), Verdict::allowSilently);
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::antigravity, "rm x"), where), Verdict::ask);
    // The switch is not consulted for Claude Code and Codex.
    policy.gateCommands[AgentKind::claude] = false;
    EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::claude, "ls"), where), Verdict::ask);

    // Paused: everything goes through.
    policy.paused = true;
    for (AgentKind agent : kAllAgents)
        EXPECT_EQ(policy.evaluate(permissionEvent(agent, "rm -rf /"), where), Verdict::passThrough);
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
    policy.safePrefixes = {"Make", "cargo check", "fdfind", "find"};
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
    // A program given by its path is still that program.
    policy.safePrefixes = {"/bin/date", "/usr/bin/git status"};
    EXPECT_FALSE(policy.isReadOnly("/bin/date 010100002030"));
    EXPECT_EQ(policy.readOnlyProgram("/usr/bin/git status"), "git");
    for (const char* action : {"-exec", "-execdir", "-ok", "-okdir", "-delete", "-fprint", "-fprint0", "-fprintf", "-fls"})
        EXPECT_FALSE(policy.isReadOnly(std::string("find . ") + action + " out")) << action;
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
