#include <gtest/gtest.h>

#include <algorithm>

#include "core/model/git_config.h"

namespace quillaro {
namespace {

// Whether any setting of a configuration text names a program; absent when
// git would refuse the text.
std::optional<bool> namesAnyProgram(std::string_view text) {
    auto entries = parseGitConfig(text);
    if (!entries) return std::nullopt;
    return std::any_of(entries->begin(), entries->end(), [](const GitConfigEntry& e) { return namesProgram(e); });
}

TEST(GitConfigTest, SettingsThatNamePrograms) {
    struct Row {
        const char* text;
        std::optional<bool> namesProgram;
    };
    const Row rows[] = {
        {"[core]\n\trepositoryformatversion = 0\n\tfilemode = true\n\tbare = false\n"
         "[remote \"origin\"]\n\turl = git@example.com:x.git\n\tfetch = +refs/heads/*:refs/remotes/origin/*\n"
         "[branch \"main\"]\n\tremote = origin\n[diff]\n\trenames = true\n[color]\n\tpager = false\n",
         false},
        // fsmonitor and pager.<command> take booleans too.
        {"[core]\n\tfsmonitor = ./watch.sh\n", true},
        {"[core]\n\tfsmonitor = true\n", false},
        {"[core]\n\tfsmonitor\n", false},
        {"[core]\n\tfsmonitor = 0\n", false},
        {"[pager]\n\tlog = false\n", false},
        {"[pager]\n\tlog = less -S\n", true},
        {"[core]\n\tpager = less\n", true},
        {"[core]\n\teditor = vi\n", true},
        {"[core]\n\tsshCommand = ssh -i key\n", true},
        {"[sequence]\n\teditor = x\n", true},
        {"[diff]\n\texternal = ./show.sh\n", true},
        {"[diff \"img\"]\n\ttextconv = exiftool\n", true},
        {"[diff \"img\"]\n\tcommand = x\n", true},
        {"[filter \"lfs\"]\n\tprocess = git-lfs filter-process\n", true},
        {"[filter \"x\"]\n\tsmudge = cat\n", true},
        {"[merge \"x\"]\n\tdriver = x %O %A %B\n", true},
        {"[gpg]\n\tprogram = x\n", true},
        {"[gpg \"ssh\"]\n\tprogram = x\n", true},
        {"[credential \"https://example.com\"]\n\thelper = store\n", true},
        {"[alias]\n\tst = status\n", false},
        {"[alias]\n\tst = !sh -c x\n", true},
        {"[submodule \"lib\"]\n\tupdate = rebase\n", false},
        {"[submodule \"lib\"]\n\tupdate = !sh x\n", true},
        // Names and sections in any case, a setting on the header's line,
        // the legacy "[section.sub]" header, CR LF and a byte order mark.
        {"[CORE]\n\tFSMonitor = ./x\n", true},
        {"[core] pager = less\n", true},
        {"[diff.img]\n\ttextconv = x\n", true},
        {"\xEF\xBB\xBF[core]\r\n\tpager = less\r\n", true},
        // A comment or a quoted value is no setting.
        {"[core]\n\t# pager = less\n\t; editor = vi\n", false},
        {"[user]\n\tname = \"x\\n[core]\\n pager = less\"\n", false},
        // A value that goes on past the end of its line.
        {"[core]\n\tautocrlf = \\\n\tfalse\n[core]\n\teditor = \\\nvi\n", true},
        // Lines git refuses.
        {"[core\n", std::nullopt},
        {"[core]\n\t= x\n", std::nullopt},
        {"[core]\n\tpager = \"less\n", std::nullopt},
        {"[core]\n\tpager = le\\ss\n", std::nullopt},
        {"[core]\n\tpager # x\n", std::nullopt},
        {"pager = less\n", std::nullopt},
        {"[core \"x]\n", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(namesAnyProgram(row.text), row.namesProgram) << row.text;
}

TEST(GitConfigTest, ReadsEntriesAsGitDoes) {
    auto entries = parseGitConfig(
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

}  // namespace
}  // namespace quillaro
