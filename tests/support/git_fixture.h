// Real repositories for tests, made by git itself: no system or user
// configuration of its own, a fixed author, and the test's own home.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/child_process.h"
#include "core/base/text.h"

extern char** environ;

namespace quillaro::testing {

inline std::filesystem::path gitProgram() {
    static const std::filesystem::path program = [] {
        const char* path = std::getenv("PATH");
        std::string_view folders = path ? path : "/usr/bin:/bin";
        for (size_t start = 0; start <= folders.size();) {
            const size_t end = std::min(folders.find(':', start), folders.size());
            const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / "git";
            if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            start = end + 1;
        }
        return std::filesystem::path("/usr/bin/git");
    }();
    return program;
}

// This process's environment with git's own configuration shut out.
inline std::vector<std::string> gitEnvironment() {
    const std::vector<std::pair<std::string, std::string>> settings{
        {"GIT_CONFIG_NOSYSTEM", "1"},   {"GIT_CONFIG_GLOBAL", "/dev/null"}, {"GIT_AUTHOR_NAME", "Test"},
        {"GIT_AUTHOR_EMAIL", "t@example.com"}, {"GIT_COMMITTER_NAME", "Test"}, {"GIT_COMMITTER_EMAIL", "t@example.com"},
        {"GIT_TERMINAL_PROMPT", "0"}};
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const bool replaced = std::any_of(settings.begin(), settings.end(),
                                          [&](const auto& s) { return text.starts_with(s.first + "="); });
        if (!replaced && !text.starts_with("GIT_DIR=") && !text.starts_with("GIT_WORK_TREE=")) entries.emplace_back(text);
    }
    for (const auto& [name, value] : settings) entries.push_back(name + "=" + value);
    return entries;
}

// Runs git in `folder` and gives its output; a failure fails the test.
inline std::string git(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    ChildProcessSpec spec{gitProgram(), arguments, folder, gitEnvironment(), ChildProcessSpec::Output::separate};
    auto exit = runChild(spec, 60);
    EXPECT_TRUE(exit.ok() && exit->succeeded())
        << "git " << joined(arguments, " ") << " in " << folder << ": "
        << (exit.ok() ? exit->standardError : exit.error().message);
    return exit.ok() ? exit->standardOutput : std::string();
}

// A repository as "git init" makes it in `tree`, with one commit; the commit's id.
inline std::string initRepository(const std::filesystem::path& tree, const std::vector<std::string>& initOptions = {}) {
    std::filesystem::create_directories(tree);
    std::vector<std::string> init{"init", "-q", "-b", "main"};
    init.insert(init.end(), initOptions.begin(), initOptions.end());
    git(tree, init);
    git(tree, {"commit", "-q", "--allow-empty", "-m", "start"});
    return std::string(trimmed(git(tree, {"rev-parse", "HEAD"})));
}

// A gitlink (a submodule's entry) at `path` in the index of the repository in
// `tree`, whether or not ".gitmodules" names it.
inline void addGitlink(const std::filesystem::path& tree, const std::string& path, const std::string& commit) {
    git(tree, {"update-index", "--add", "--cacheinfo", "160000," + commit + "," + path});
}

}  // namespace quillaro::testing
