#include <gtest/gtest.h>

#include <algorithm>

#include "core/gating/git_config.h"

namespace quillaro {
namespace {

std::optional<std::vector<GitConfigEntry>> parsed(std::string_view text) {
    ReadBudget budget(1 << 20, 1000);
    return parseGitConfig(text, budget);
}

// Whether every setting of a configuration text is known to be harmless;
// absent when git would refuse the text.
std::optional<bool> allHarmless(std::string_view text) {
    auto entries = parsed(text);
    if (!entries) return std::nullopt;
    return std::all_of(entries->begin(), entries->end(), [](const GitConfigEntry& e) { return isHarmless(e); });
}

const char* const kCloned =
    "[core]\n\trepositoryformatversion = 0\n\tfilemode = true\n\tbare = false\n\tlogallrefupdates = true\n"
    "[remote \"origin\"]\n\turl = git@example.com:x.git\n\tfetch = +refs/heads/*:refs/remotes/origin/*\n"
    "[branch \"main\"]\n\tremote = origin\n\tmerge = refs/heads/main\n";

// Only the settings that describe the repository pass; any other, including
// the ones no list of dangerous keys named, is doubt.
TEST(GitConfigTest, OnlyKnownHarmlessSettingsPass) {
    struct Row {
        std::string text;
        std::optional<bool> harmless;
    };
    const Row rows[] = {
        {kCloned, true},
        {"[core]\n\tworktree = ../../../lib\n[submodule \"lib\"]\n\turl = https://example.com/lib\n\tactive = true\n",
         true},
        {"[user]\n\tname = Ada\n\temail = ada@example.com\n[extensions]\n\tworktreeConfig = true\n", true},
        // What people keep in their own configuration that no reading command runs.
        {"[core]\n\teditor = vi\n[color \"diff\"]\n\tmeta = yellow\n[credential \"https://x\"]\n\thelper = cache\n"
         "[init]\n\tdefaultBranch = main\n[safe]\n\tdirectory = *\n",
         true},
        // Programs, hooks and pagers, booleans or not.
        {"[core]\n\tfsmonitor = ./watch.sh\n", false},
        {"[core]\n\tfsmonitor = true\n", false},
        {"[core]\n\tpager = less\n", false},
        {"[core] sshCommand = ssh -i x\n", false},
        {"[CORE]\n\tFSMonitor = ./x\n", false},
        {"[diff \"img\"]\n\ttextconv = exiftool\n", false},
        {"[diff.img]\n\ttextconv = x\n", false},
        {"[diff]\n\texternal = x\n", false},
        {"[grep]\n\tlineNumber = true\n", false},
        // How output looks, signing for commits, URLs rewritten to ordinary transports.
        {"[diff]\n\tcolorMoved = zebra\n[log]\n\tdate = relative\n[status]\n\tshort = true\n[user]\n\tsigningkey = x\n"
         "[commit]\n\tgpgsign = true\n[url \"git@github.com:\"]\n\tinsteadOf = https://github.com/\n",
         true},
        {"[url \"ext::sh -c make\"]\n\tinsteadOf = https://\n", false},
        // Every alias names a program, with "!" or without ("-c core.fsmonitor=…").
        {"[alias]\n\tst = status\n", false},
        {"[alias]\n\tSTATUS = -c core.fsmonitor=x status\n", false},
        // A promisor remote makes "git show <id>" fetch; help.format=web opens a browser.
        {"[extensions]\n\tpartialClone = origin\n", false},
        {"[remote \"origin\"]\n\tpromisor = true\n", false},
        {"[help]\n\tformat = web\n", false},
        {"[web]\n\tbrowser = firefox\n", false},
        // Remotes over an ordinary transport only.
        {"[remote \"o\"]\n\turl = https://example.com/x.git\n", true},
        {"[remote \"o\"]\n\turl = HTTPS://example.com/x.git\n", true},
        {"[remote \"o\"]\n\turl = ../other\n", true},
        {"[remote \"o\"]\n\turl = ext::sh -c touch% pwned\n", false},
        {"[remote \"o\"]\n\turl = fd::17\n", false},
        {"[remote \"o\"]\n\turl = -oProxyCommand=x\n", false},
        {"[remote \"o\"]\n\turl = custom://example.com/x\n", false},
        {"[remote \"o\"]\n\tpushurl = ext::x\n", false},
        {"[submodule \"lib\"]\n\turl = ext::x\n", false},
        // The right key in the wrong place.
        {"[core \"x\"]\n\tbare = false\n", false},
        {"[remote]\n\turl = https://example.com/x.git\n", false},
        // A comment or a quoted value is no setting.
        {"[core]\n\t# pager = less\n\t; editor = vi\n", true},
        {"[user]\n\tname = \"x\\n[core]\\n pager = less\"\n", true},
        {"\xEF\xBB\xBF[core]\r\n\tbare = false\r\n", true},
        // A value that goes on past the end of its line.
        {"[core]\n\tautocrlf = \\\n\tfalse\n[core]\n\tpager = \\\nvi\n", false},
        // Lines git refuses.
        {"[core\n", std::nullopt},
        {"[core]\n\t= x\n", std::nullopt},
        {"[core]\n\tpager = \"less\n", std::nullopt},
        {"[core]\n\tpager = le\\ss\n", std::nullopt},
        {"[core]\n\tpager # x\n", std::nullopt},
        {"pager = less\n", std::nullopt},
        {"[core \"x]\n", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(allHarmless(row.text), row.harmless) << row.text;
}

TEST(GitConfigTest, ReadsEntriesAsGitDoes) {
    auto entries = parsed(
        "[Diff \"My Tool\"]\n\tTextConv = \"a # b\" ; c\n"
        "[A.B]\n\tk\n"
        "[include]\n\tpath = ../shared\\tconfig\n");
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (std::vector<GitConfigEntry>{
                            {"diff", "My Tool", "textconv", "a # b"},
                            {"a", "b", "k", std::nullopt},
                            {"include", "", "path", "../shared\tconfig"},
                        }));
    EXPECT_TRUE(isInclude(entries->back()));
    EXPECT_TRUE(isInclude({"includeif", "gitdir:~/work/", "path", "x"}));
    EXPECT_FALSE(isInclude({"include", "", "when", "x"}));
}

TEST(GitConfigTest, StopsWhereTheSettingsWouldHoldMoreThanTheBudget) {
    // A long subsection repeats under every setting of its section: 64 KB of
    // text would hold 2 GB of settings.
    std::string text = "[s \"" + std::string(32 << 10, 'x') + "\"]\n";
    for (int i = 0; i < 16 << 10; ++i) text += "k\n";
    ReadBudget budget(8 << 20, 1 << 16);
    EXPECT_EQ(parseGitConfig(text, budget), std::nullopt);

    // The entries count too, and what one text takes is gone for the next.
    ReadBudget two(1 << 20, 2);
    EXPECT_EQ(parseGitConfig("[a]\nb\nc\n", two)->size(), 2u);
    EXPECT_EQ(parseGitConfig("[a]\nb\n", two), std::nullopt);
}

}  // namespace
}  // namespace quillaro
