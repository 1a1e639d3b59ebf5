#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/gating/setting_command.h"

namespace quillaro {
namespace {

// The commands as one line: each word in brackets, commands apart by " | ";
// "doubt" where the reader gives nothing back.
std::string render(const std::optional<std::vector<std::vector<std::string>>>& commands) {
    if (!commands) return "doubt";
    std::string out;
    for (const auto& words : *commands) {
        if (!out.empty()) out += " | ";
        std::string line;
        for (const std::string& word : words) line += (line.empty() ? "[" : " [") + word + "]";
        out += line;
    }
    return out;
}

// HOME and LESS known, GIT_EDITOR passed by name alone, anything else unset.
std::optional<std::string> variable(std::string_view name) {
    if (name == "HOME") return "/home/ada";
    if (name == "LESS") return "-R -F";
    if (name == "GIT_EDITOR") return std::nullopt;
    return "";
}

TEST(SettingCommandTest, WordsAsTheShellGivesThem) {
    struct Case {
        const char* line;
        const char* commands;
    };
    const Case cases[] = {
        {"less -R", "[less] [-R]"},
        {"'/opt/My Tools/fmt' %f", "[/opt/My Tools/fmt] [%f]"},
        {"\"/opt/My Tools\"/fmt", "[/opt/My Tools/fmt]"},
        {"\"a\\\"b\\$c\\x\" d\\ e", "[a\"b$c\\x] [d e]"},
        {"$HOME/bin/fmt ${HOME}x \"$HOME\"", "[/home/ada/bin/fmt] [/home/adax] [/home/ada]"},
        {"~/bin/fmt ~ a~", "[/home/ada/bin/fmt] [/home/ada] [a~]"},
        {"$UNSET/less", "[/less]"},
        {"diff-so-fancy | less --tabs=4 -RF", "[diff-so-fancy] | [less] [--tabs=4] [-RF]"},
        {"x ''", "[x] []"},
        // What the judge does not read as the shell would.
        {"\"$LESS\" x", "[-R -F] [x]"},
        {"less $LESS", "doubt"},  // split by the shell
        {"$GIT_EDITOR", "doubt"},
        {"${HOME:-/tmp}/x", "doubt"},
        {"$1 $@", "doubt"},
        {"~ada/x", "doubt"},
        {"a | | b", "doubt"},
        {"a || b", "doubt"},
        {"a |", "doubt"},
        {"a; b", "doubt"},
        {"a > f", "doubt"},
        {"a $(b)", "doubt"},
        {"a \"`b`\"", "doubt"},
        {"a *.md", "doubt"},
        {"a {b,c}", "doubt"},
        {"# a", "doubt"},
        {"a 'b", "doubt"},
        {"a \"b", "doubt"},
        {"a\\", "doubt"},
        {"", "doubt"},
    };
    for (const Case& row : cases) EXPECT_EQ(render(settingCommands(row.line, variable)), row.commands) << row.line;
}

}  // namespace
}  // namespace quillaro
