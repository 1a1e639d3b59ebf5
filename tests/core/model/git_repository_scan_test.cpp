// The repository scan on repositories that git itself made and configured.
// The common plantings are shown end to end through the helper and service in
// tests/e2e/command_gating_test.cpp, together with proof that git would run
// them; here are the edges of includes, hooks folders, indexes, pointer files
// and other repository shapes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "core/model/git_repository_scan.h"
#include "support/git_fixture.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::addGitlink;
using testing::git;
using testing::initRepository;
using testing::writeTextFile;

void appendText(const fs::path& file, const std::string& text) {
    writeTextFile(file, testing::readTextFile(file) + text);
}

// A repository whose gitlink `path` leads to a repository of its own with
// `config` set (one "key value" pair, or none).
void withGitlink(const fs::path& tree, const std::string& path, const std::vector<std::string>& config) {
    const std::string commit = initRepository(tree / path);
    if (!config.empty()) git(tree / path, {"config", config[0], config[1]});
    addGitlink(tree, path, commit);
}

struct ScanCase {
    const char* name;
    std::function<void(const fs::path& root)> plant;  // the work tree is root/"w"
    bool mayRunProgram;
};

const ScanCase kCases[] = {
    {"no repository", [](const fs::path& root) { fs::create_directories(root / "w"); }, false},
    {"repository as git init makes it", [](const fs::path& root) { initRepository(root / "w"); }, false},
    {"remote and branch of a clone",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"remote", "add", "origin", "git@example.com:team/w.git"});
         git(root / "w", {"config", "branch.main.remote", "origin"});
         git(root / "w", {"config", "branch.main.merge", "refs/heads/main"});
     },
     false},
    // Settings not on the short list of harmless ones.
    {"an alias without \"!\"",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "alias.STATUS", "-c core.fsmonitor=x status"});
     },
     true},
    {"a promisor remote that fetches on demand",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "core.repositoryformatversion", "1"});
         git(root / "w", {"config", "remote.origin.url", "https://example.com/w.git"});
         git(root / "w", {"config", "remote.origin.promisor", "true"});
         git(root / "w", {"config", "extensions.partialClone", "origin"});
     },
     true},
    {"help opened in a browser",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "help.format", "web"});
     },
     true},
    {"a remote over a transport helper",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"remote", "add", "origin", "ext::sh -c touch% pwned"});
     },
     true},
    {"a setting of no harm that is not on the list",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "diff.renames", "true"});
     },
     true},
    // Includes: relative to the including file, "~/" in the home folder, to a depth.
    {"include of a missing file",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "include.path", "nothere"});
     },
     false},
    {"include relative to the config file",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "include.path", "shared"});
         writeTextFile(root / "w/.git/shared", "[includeIf \"onbranch:main\"]\n\tpath = ../../more\n");
         writeTextFile(root / "more", "[core]\n\teditor = vi\n");
     },
     true},
    {"include from the home folder",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "include.path", "~/team.gitconfig"});
         writeTextFile(fs::path(std::getenv("HOME")) / "team.gitconfig", "[diff]\n\texternal = x\n");
     },
     true},
    {"include of itself",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "include.path", "config"});
     },
     true},
    {"include git resolves itself",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "include.path", "%(prefix)/x"});
     },
     true},
    {"include without a value",
     [](const fs::path& root) {
         initRepository(root / "w");
         appendText(root / "w/.git/config", "[include]\n\tpath\n");
     },
     true},
    // A file git would read that cannot be read is doubt, and a pipe never blocks the scan.
    {"config that is a pipe",
     [](const fs::path& root) {
         initRepository(root / "w");
         fs::remove(root / "w/.git/config");
         ::mkfifo((root / "w/.git/config").c_str(), 0600);
     },
     true},
    {"config too large",
     [](const fs::path& root) {
         initRepository(root / "w");
         appendText(root / "w/.git/config", "# " + std::string(2 << 20, 'x') + "\n");
     },
     true},
    {"config git refuses",
     [](const fs::path& root) {
         initRepository(root / "w");
         appendText(root / "w/.git/config", "[core\n");
     },
     true},
    // Hooks that reading commands run, wherever core.hooksPath puts them.
    {"hooks folder of its own without the index hook",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "core.hooksPath", ".husky/_"});
         writeTextFile(root / "w/.husky/_/pre-commit", "#!/bin/sh\n");
     },
     false},
    {"hooks folder of its own with the index hook",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "core.hooksPath", ".husky/_"});
         writeTextFile(root / "w/.husky/_/post-index-change", "#!/bin/sh\n");
     },
     true},
    {"index hook left in .git/hooks but hooks elsewhere",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "core.hooksPath", (root / "hooks").string()});
         writeTextFile(root / "w/.git/hooks/post-index-change", "#!/bin/sh\n");
         fs::create_directories(root / "hooks");
     },
     false},
    // Repositories git enters from the work tree.
    {"gitlink without .gitmodules to a clean repository",
     [](const fs::path& root) {
         initRepository(root / "w");
         withGitlink(root / "w", "vendor/lib", {});
     },
     false},
    {"gitlink without .gitmodules to a repository with a hook",
     [](const fs::path& root) {
         initRepository(root / "w");
         withGitlink(root / "w", "vendor/lib", {"core.fsmonitor", "touch pwned"});
     },
     true},
    {"gitlink in an index of version 4",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"update-index", "--index-version", "4"});
         withGitlink(root / "w", "a/long/path/to/lib", {"core.fsmonitor", "x"});
         withGitlink(root / "w", "a/long/path/to/lib2", {});
     },
     true},
    {"gitlink of a SHA-256 repository",
     [](const fs::path& root) {
         initRepository(root / "w", {"--object-format=sha256"});
         addGitlink(root / "w", "lib", initRepository(root / "w/lib", {"--object-format=sha256"}));
     },
     false},
    {"gitlink of a SHA-256 repository to a repository with a hook",
     [](const fs::path& root) {
         initRepository(root / "w", {"--object-format=sha256"});
         const std::string commit = initRepository(root / "w/lib", {"--object-format=sha256"});
         git(root / "w/lib", {"config", "core.pager", "x"});
         addGitlink(root / "w", "lib", commit);
     },
     true},
    {"split index, whose other part holds entries too",
     [](const fs::path& root) {
         initRepository(root / "w");
         writeTextFile(root / "w/a.txt", "a\n");
         git(root / "w", {"add", "a.txt"});
         git(root / "w", {"update-index", "--split-index"});
     },
     true},
    {"index that is a pipe",
     [](const fs::path& root) {
         initRepository(root / "w");
         fs::remove(root / "w/.git/index");
         ::mkfifo((root / "w/.git/index").c_str(), 0600);
     },
     true},
    {"submodule .gitmodules names, with its repository in its work tree",
     [](const fs::path& root) {
         initRepository(root / "w");
         writeTextFile(root / "w/.gitmodules", "[submodule \"lib\"]\n\tpath = vendor/lib\n\turl = x\n");
         initRepository(root / "w/vendor/lib");
         git(root / "w/vendor/lib", {"config", "core.pager", "less"});
     },
     true},
    {"submodule of a submodule, named by the inner .gitmodules",
     [](const fs::path& root) {
         initRepository(root / "w");
         withGitlink(root / "w", "lib", {});
         writeTextFile(root / "w/lib/.gitmodules", "[submodule \"inner\"]\n\tpath = inner\n\turl = x\n");
         initRepository(root / "w/lib/inner");
         git(root / "w/lib/inner", {"config", "core.fsmonitor", "x"});
     },
     true},
    // The submodule's repository is first met under "modules", without a work
    // tree; met again from its work tree, that work tree's own submodule counts.
    {"repository seen before under another work tree",
     [](const fs::path& root) {
         initRepository(root / "w");
         const std::string lib = initRepository(root / "w/lib");
         withGitlink(root / "w/lib", "inner", {"core.fsmonitor", "x"});
         writeTextFile(root / "w/lib/.gitmodules", "[submodule \"inner\"]\n\tpath = inner\n\turl = x\n");
         fs::create_directories(root / "w/.git/modules");
         fs::rename(root / "w/lib/.git", root / "w/.git/modules/lib");
         writeTextFile(root / "w/lib/.git", "gitdir: ../.git/modules/lib\n");
         writeTextFile(root / "w/.gitmodules", "[submodule \"lib\"]\n\tpath = lib\n\turl = x\n");
         addGitlink(root / "w", "lib", lib);
     },
     true},
    {"work tree that core.worktree names",
     [](const fs::path& root) {
         initRepository(root / "tree");
         withGitlink(root / "tree", "lib", {"core.fsmonitor", "x"});
         fs::rename(root / "tree/.git", root / "w");
         git(root / "w", {"config", "core.worktree", "../tree"});
     },
     true},
    // Pointer files read as git reads them: only line ends stripped.
    {"commondir with a trailing blank",
     [](const fs::path& root) {
         initRepository(root / "main");
         git(root / "main", {"worktree", "add", "-q", (root / "w").string()});
         const fs::path linked = root / "main/.git/worktrees/w";
         writeTextFile(linked / "commondir", "../.. \n");
         // git reads the folder named ".. " beside "w", not the main repository.
         git(root, {"init", "-q", "--bare", (linked.parent_path() / ".. ").string()});
         git(linked.parent_path() / ".. ", {"config", "core.fsmonitor", "x"});
     },
     true},
    {"commondir naming no folder",
     [](const fs::path& root) {
         initRepository(root / "main");
         git(root / "main", {"worktree", "add", "-q", (root / "w").string()});
         writeTextFile(root / "main/.git/worktrees/w/commondir", "../../nothere\n");
     },
     true},
    {"linked work tree as git worktree makes it",
     [](const fs::path& root) {
         initRepository(root / "main");
         git(root / "main", {"worktree", "add", "-q", (root / "w").string()});
     },
     false},
    {"gitdir naming no folder", [](const fs::path& root) { writeTextFile(root / "w/.git", "gitdir: ../nothere\n"); },
     true},
    {"a .git file that is no pointer",
     [](const fs::path& root) { writeTextFile(root / "w/.git", "not a pointer\n"); }, true},
    // Other shapes of repository.
    {"folder that is a repository itself",
     [](const fs::path& root) {
         git(root, {"init", "-q", "--bare", (root / "w").string()});
         git(root / "w", {"config", "core.fsmonitor", "x"});
     },
     true},
    {"repository above the folder",
     [](const fs::path& root) {
         initRepository(root);
         git(root, {"config", "core.fsmonitor", "x"});
         fs::create_directories(root / "w");
     },
     true},
};

TEST(GitRepositoryScanTest, FindsWhatCouldRunAProgram) {
    for (const ScanCase& row : kCases) {
        testing::TempDir root("qv-scan");
        row.plant(root.path());
        EXPECT_EQ(repositoryMayRunProgram(fs::canonical(root / "w")), row.mayRunProgram) << row.name;
        fs::remove(fs::path(std::getenv("HOME")) / "team.gitconfig");
    }
}

}  // namespace
}  // namespace quillaro
