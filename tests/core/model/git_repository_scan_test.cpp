// The repository scan on fixture folders. The common plantings (fsmonitor,
// external diff, linked work trees, submodules kept under "modules", hooks)
// are shown end to end through the helper and service in
// tests/e2e/command_gating_test.cpp; here are the edges of includes, hooks
// folders, odd files and other repository shapes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include "core/model/git_repository_scan.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::writeTextFile;

void repository(const fs::path& tree, const std::string& config) {
    writeTextFile(tree / ".git/HEAD", "ref: refs/heads/main\n");
    writeTextFile(tree / ".git/config", "[core]\n\tbare = false\n" + config);
    fs::create_directories(tree / ".git/objects");
    fs::create_directories(tree / ".git/refs");
}

struct ScanCase {
    const char* name;
    std::function<void(const fs::path& root)> plant;  // the work tree is root/"w"
    bool namesProgram;
};

const ScanCase kCases[] = {
    {"no repository", [](const fs::path& root) { fs::create_directories(root / "w"); }, false},
    {"clean repository", [](const fs::path& root) { repository(root / "w", ""); }, false},
    // Includes: relative to the including file, "~/" in the home folder, to a depth.
    {"include of a missing file", [](const fs::path& root) { repository(root / "w", "[include]\n\tpath = nothere\n"); },
     false},
    {"include relative to the config file",
     [](const fs::path& root) {
         repository(root / "w", "[include]\n\tpath = shared\n");
         writeTextFile(root / "w/.git/shared", "[includeIf \"onbranch:main\"]\n\tpath = ../../more\n");
         writeTextFile(root / "more", "[core]\n\teditor = vi\n");
     },
     true},
    {"include from the home folder",
     [](const fs::path& root) {
         repository(root / "w", "[include]\n\tpath = ~/team.gitconfig\n");
         writeTextFile(fs::path(std::getenv("HOME")) / "team.gitconfig", "[diff]\n\texternal = x\n");
         (void)root;
     },
     true},
    {"include of itself", [](const fs::path& root) { repository(root / "w", "[include]\n\tpath = config\n"); }, true},
    {"include git resolves itself", [](const fs::path& root) { repository(root / "w", "[include]\n\tpath = %(prefix)/x\n"); },
     true},
    {"include without a value", [](const fs::path& root) { repository(root / "w", "[include]\n\tpath\n"); }, true},
    // A configuration that cannot be read is doubt, and a pipe never blocks the scan.
    {"config that is a pipe",
     [](const fs::path& root) {
         repository(root / "w", "");
         fs::remove(root / "w/.git/config");
         ::mkfifo((root / "w/.git/config").c_str(), 0600);
     },
     true},
    {"config too large",
     [](const fs::path& root) { repository(root / "w", "# " + std::string(2 << 20, 'x') + "\n"); }, true},
    {"config git refuses", [](const fs::path& root) { repository(root / "w", "[core\n"); }, true},
    // Hooks that reading commands run, wherever core.hooksPath puts them.
    {"hooks folder of its own without the index hook",
     [](const fs::path& root) {
         repository(root / "w", "[core]\n\thooksPath = .husky/_\n");
         writeTextFile(root / "w/.husky/_/pre-commit", "#!/bin/sh\n");
     },
     false},
    {"hooks folder of its own with the index hook",
     [](const fs::path& root) {
         repository(root / "w", "[core]\n\thooksPath = .husky/_\n");
         writeTextFile(root / "w/.husky/_/post-index-change", "#!/bin/sh\n");
     },
     true},
    {"index hook left in .git/hooks but hooks elsewhere",
     [](const fs::path& root) {
         repository(root / "w", "[core]\n\thooksPath = " + (root / "hooks").string() + "\n");
         writeTextFile(root / "w/.git/hooks/post-index-change", "#!/bin/sh\n");
         fs::create_directories(root / "hooks");
     },
     false},
    // Other shapes of repository.
    {"submodule with its repository in its work tree",
     [](const fs::path& root) {
         repository(root / "w", "");
         writeTextFile(root / "w/.gitmodules", "[submodule \"lib\"]\n\tpath = vendor/lib\n\turl = x\n");
         repository(root / "w/vendor/lib", "[core]\n\tpager = less\n");
     },
     true},
    {"folder that is a repository itself",
     [](const fs::path& root) {
         writeTextFile(root / "w/HEAD", "ref: refs/heads/main\n");
         writeTextFile(root / "w/config", "[core]\n\tbare = true\n\tfsmonitor = x\n");
     },
     true},
    {"repository above the folder",
     [](const fs::path& root) {
         writeTextFile(root / ".git/HEAD", "ref: refs/heads/main\n");
         writeTextFile(root / ".git/config", "[core]\n\tfsmonitor = x\n");
         fs::create_directories(root / "w");
     },
     true},
    {"a .git file that is no pointer",
     [](const fs::path& root) { writeTextFile(root / "w/.git", "not a pointer\n"); }, true},
};

TEST(GitRepositoryScanTest, FindsProgramsTheRepositoryNames) {
    for (const ScanCase& row : kCases) {
        testing::TempDir root("qv-scan");
        row.plant(root.path());
        EXPECT_EQ(repositoryNamesProgram(fs::canonical(root / "w")), row.namesProgram) << row.name;
        fs::remove(fs::path(std::getenv("HOME")) / "team.gitconfig");
    }
}

}  // namespace
}  // namespace quillaro
