// The repository scan on repositories that git itself made and configured.
// The common plantings are shown end to end through the helper and service in
// tests/e2e/command_gating_test.cpp, together with proof that git would run
// them; here are the edges of includes, hooks folders, indexes, pointer files
// and other repository shapes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <span>

#include "core/gating/git_repository_scan.h"
#include "support/git_fixture.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::addGitlink;
using testing::git;
using testing::initRepository;
using testing::writeTextFile;

// Rewrites the file as its old content plus the text. The cases use it for lines that "git config"
// would not write: a key without a value, a huge comment, a section header left open.
void appendText(const fs::path& file, const std::string& text) {
    writeTextFile(file, testing::readTextFile(file) + text);
}

// A repository whose gitlink `path` leads to a repository of its own with
// `config` set (one "key value" pair, or none).
void withGitlink(const fs::path& tree, const std::string& path, const std::vector<std::string>& config) {
    // The inner repository comes first because the outer index records its commit. The setting
    // added afterwards lives in the inner configuration, which no commit holds, so the recorded id
    // stays right.
    const std::string commit = initRepository(tree / path);
    // Only emptiness is checked, so a list that isn't empty must hold both key and value; with a
    // single element, config[1] would read past the end.
    if (!config.empty()) git(tree / path, {"config", config[0], config[1]});
    addGitlink(tree, path, commit);
}

// One row: a name printed when the row fails, the steps that build the files, and the expected
// answer. True covers doubt as well as a program found: a configuration git refuses, or an index
// that can't be read, also expects true.
struct ScanCase {
    const char* name;
    // Runs with root/"home" already there but root/"w" not. It must leave root/"w" in place,
    // because the test takes its canonical path afterwards, and that throws for a missing path.
    std::function<void(const fs::path& root)> plant;  // the work tree is root/"w"
    bool mayRunProgram;
};

// These rows leave the user's and the system's own configuration files absent, so the answer comes
// from the repository and what it leads to. Each row plants one thing on top of a plain
// repository, and rows expecting false stand beside similar ones expecting true to mark where the
// line runs.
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
         // Without "!" the value is arguments for git itself, but "-c core.fsmonitor=x" among them
         // sets a program to run.
         git(root / "w", {"config", "alias.STATUS", "-c core.fsmonitor=x status"});
     },
     true},
    {"a promisor remote that fetches on demand",
     [](const fs::path& root) {
         initRepository(root / "w");
         // Extensions belong to repository format 1, so the version is raised before
         // extensions.partialClone is set.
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
         // The ext transport runs the command after "ext::". There "% " stands for a blank inside
         // one argument, so sh gets "touch pwned" as a single argument to -c.
         git(root / "w", {"remote", "add", "origin", "ext::sh -c touch% pwned"});
     },
     true},
    {"a setting of no harm that is not on the list",
     [](const fs::path& root) {
         initRepository(root / "w");
         // Pins the default: a key the scan does not know answers true, even when it only changes
         // how output looks.
         git(root / "w", {"config", "grep.lineNumber", "true"});
     },
     true},
    // Includes: relative to the including file, "~/" in the home folder, to a depth.
    {"include of a missing file",
     [](const fs::path& root) {
         initRepository(root / "w");
         // git skips an include whose file does not exist, so it adds no settings and is no reason
         // for doubt.
         git(root / "w", {"config", "include.path", "nothere"});
     },
     false},
    {"include relative to the config file",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "include.path", "shared"});
         // Each path starts at the file that holds it. "shared" is root/w/.git/shared, and from
         // there "../../more" goes up to w, then to root, and reaches root/more. Taken from the
         // work tree, the same path would end up outside root and the pager would be missed.
         writeTextFile(root / "w/.git/shared", "[includeIf \"onbranch:main\"]\n\tpath = ../../more\n");
         writeTextFile(root / "more", "[core]\n\tpager = less\n");
     },
     true},
    {"include from the home folder",
     [](const fs::path& root) {
         initRepository(root / "w");
         // "~/" has to follow the home the scan is given, root/"home", and not the home of whoever
         // runs the test.
         git(root / "w", {"config", "include.path", "~/team.gitconfig"});
         writeTextFile(root / "home/team.gitconfig", "[diff]\n\texternal = x\n");
     },
     true},
    {"include of itself",
     [](const fs::path& root) {
         initRepository(root / "w");
         // Relative to .git/config, "config" is that same file. git gives up at a fixed include
         // depth, so the scan has to end as well and answer true instead of following the circle.
         git(root / "w", {"config", "include.path", "config"});
     },
     true},
    {"include git resolves itself",
     [](const fs::path& root) {
         initRepository(root / "w");
         // "%(prefix)" stands for the place git is installed, which git works out at run time, so
         // the path can't be followed from the text alone.
         git(root / "w", {"config", "include.path", "%(prefix)/x"});
     },
     true},
    {"include without a value",
     [](const fs::path& root) {
         initRepository(root / "w");
         // Added by hand because "git config" with an empty value would write "path =", which is a
         // value, though an empty one. A bare key has none, and git does not accept that for a
         // path.
         appendText(root / "w/.git/config", "[include]\n\tpath\n");
     },
     true},
    // A file git would read that cannot be read is doubt, and a pipe never blocks the scan.
    {"config that is a pipe",
     [](const fs::path& root) {
         initRepository(root / "w");
         // mkfifo fails on a path that exists, so the plain file goes first. Opening a pipe for
         // reading waits for a writer and none ever comes: a scan that simply opened it would hang
         // the test, not fail it.
         fs::remove(root / "w/.git/config");
         ::mkfifo((root / "w/.git/config").c_str(), 0600);
     },
     true},
    {"config too large",
     [](const fs::path& root) {
         initRepository(root / "w");
         // 2 << 20 is 2,097,152 bytes in one comment line. A comment sets nothing, so only the
         // size can turn the answer to true.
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
         // A relative hooksPath resolves in the work tree, here to root/w/.husky/_. The folder
         // holds only pre-commit, which runs on committing and not for commands that read.
         git(root / "w", {"config", "core.hooksPath", ".husky/_"});
         writeTextFile(root / "w/.husky/_/pre-commit", "#!/bin/sh\n");
     },
     false},
    {"hooks folder of its own with the index hook",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "core.hooksPath", ".husky/_"});
         // git runs post-index-change after writing the index, and even "git status" may write it
         // to store refreshed file times. That makes this hook matter for reading commands.
         writeTextFile(root / "w/.husky/_/post-index-change", "#!/bin/sh\n");
     },
     true},
    {"index hook left in .git/hooks but hooks elsewhere",
     [](const fs::path& root) {
         initRepository(root / "w");
         // Once core.hooksPath is set, git no longer looks in .git/hooks, so the hook left there
         // can't run. The folder named instead exists and is empty.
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
    // Indexes of every version read whole: a clean one passes.
    {"gitlinks in an index of version 4, to clean repositories",
     [](const fs::path& root) {
         initRepository(root / "w");
         // Set before entries are added, so later writes keep the format. Version 4 stores each
         // path as a cut from the previous one plus new text: after "a/long/path/notes.txt",
         // "a/long/path/to/lib" is "drop 9, add to/lib", and "a/long/path/to/lib2" is "drop 0, add
         // 2". A slip in one path spoils those after it.
         git(root / "w", {"update-index", "--index-version", "4"});
         withGitlink(root / "w", "a/long/path/to/lib", {});
         withGitlink(root / "w", "a/long/path/to/lib2", {});
         writeTextFile(root / "w/a/long/path/notes.txt", "x\n");
         git(root / "w", {"add", "a/long/path/notes.txt"});
     },
     false},
    {"gitlink in an index of version 3 beside an entry with extended flags",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"update-index", "--index-version", "3"});
         writeTextFile(root / "w/later.txt", "x\n");
         // An intent-to-add entry needs the extended flags, two more bytes ahead of its path, and
         // git keeps version 3 only while some entry has them. "later.txt" sorts before "lib", so
         // the gitlink is read right only if those bytes are stepped over.
         git(root / "w", {"add", "--intent-to-add", "later.txt"});
         withGitlink(root / "w", "lib", {});
     },
     false},
    {"gitlink in an index of version 4",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"update-index", "--index-version", "4"});
         // Only the first of the two gitlinks leads to a program; the clean one after it must not
         // lower the answer.
         withGitlink(root / "w", "a/long/path/to/lib", {"core.fsmonitor", "x"});
         withGitlink(root / "w", "a/long/path/to/lib2", {});
     },
     true},
    {"gitlink of a SHA-256 repository",
     [](const fs::path& root) {
         // Object ids are 32 bytes here instead of 20, which shifts the fields behind them in each
         // index entry. Both repositories use the format because the outer index records the inner
         // commit's id.
         initRepository(root / "w", {"--object-format=sha256"});
         addGitlink(root / "w", "lib", initRepository(root / "w/lib", {"--object-format=sha256"}));
     },
     false},
    {"gitlink of a SHA-256 repository to a repository with a hook",
     [](const fs::path& root) {
         initRepository(root / "w", {"--object-format=sha256"});
         // Spelled out because withGitlink() makes its repository in the default object format.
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
         // This moves the entries into a shared index file; .git/index keeps a link to it and the
         // changes since. Nothing planted here runs a program: true is doubt alone, as a gitlink
         // could sit in the other file.
         git(root / "w", {"update-index", "--split-index"});
     },
     true},
    {"index that is a pipe",
     [](const fs::path& root) {
         initRepository(root / "w");
         // As with the pipe for a config, the path must be free before mkfifo. The configuration
         // stays as git made it, so only the index can cause the true.
         fs::remove(root / "w/.git/index");
         ::mkfifo((root / "w/.git/index").c_str(), 0600);
     },
     true},
    {"submodule .gitmodules names, with its repository in its work tree",
     [](const fs::path& root) {
         initRepository(root / "w");
         // No gitlink is added for vendor/lib, so .gitmodules is the only thing that leads to the
         // repository there.
         writeTextFile(root / "w/.gitmodules", "[submodule \"lib\"]\n\tpath = vendor/lib\n\turl = x\n");
         initRepository(root / "w/vendor/lib");
         git(root / "w/vendor/lib", {"config", "core.pager", "less"});
     },
     true},
    {"submodule of a submodule, named by the inner .gitmodules",
     [](const fs::path& root) {
         initRepository(root / "w");
         withGitlink(root / "w", "lib", {});
         // Reaching the fsmonitor takes two steps of different kinds: the index of w leads to lib,
         // then lib's .gitmodules leads to lib/inner, which lib's index does not name.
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
         // rename does not create parent folders, so "modules" is made just before. The pointer
         // file can be written only after the move, since until then w/lib/.git is a folder. Read
         // from w/lib, "../.git/modules/lib" is w/.git/modules/lib.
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
         // Now w is itself the git folder, and "../tree" read from it is root/tree. The index
         // still names "lib", which exists at root/tree/lib and not at root/w/lib, so a scan that
         // took w for the work tree would miss the fsmonitor.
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
         // From worktrees/w, the first ".." is worktrees and ".. " with its blank is an ordinary
         // folder name inside it. Stripping the blank would lead to main/.git, which is harmless,
         // and the answer would wrongly be false.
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
         // From worktrees/w this is main/.git/nothere. With the shared folder missing, its
         // configuration can't be looked at, so the answer is doubt.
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
         // A bare repository has no .git entry: its config lies directly in root/w, so looking
         // only for w/.git would find no repository.
         git(root, {"init", "-q", "--bare", (root / "w").string()});
         git(root / "w", {"config", "core.fsmonitor", "x"});
     },
     true},
    {"repository above the folder",
     [](const fs::path& root) {
         // w is a plain folder here. git walks up through the parents until it meets a repository,
         // so the scan has to do the same to find root/.git.
         initRepository(root);
         git(root, {"config", "core.fsmonitor", "x"});
         fs::create_directories(root / "w");
     },
     true},
};

// The files outside the repository, under root: "home" is the user's home,
// "etc/gitconfig" the system's configuration.
GitUserFiles userFiles(const fs::path& root) {
    // The configuration files stand in git's reading order: system, XDG, then ~/.gitconfig, where
    // a later value replaces an earlier one. The paths are given whether or not a case creates the
    // files.
    return {root / "home", {root / "etc/gitconfig", root / "home/.config/git/config", root / "home/.gitconfig"},
            root / "home/.config/git/attributes", root / "etc/gitattributes"};
}

// The variables the command gets: the home of userFiles(), nothing else set.
VariableValue homeOnly(const fs::path& root) {
    // The home is captured by value because the function is used after this one returns. Names
    // other than HOME answer an empty string, so nothing from the test process's own environment
    // is handed on.
    return [home = (root / "home").string()](std::string_view name) {
        return std::optional<std::string>(name == "HOME" ? home : "");
    };
}

// One setting added to a configuration file outside the repository, in a
// section of its own as git writes it: "a.b.c" is "[a \"b\"] c".
void setIn(const fs::path& file, const std::string& key, const std::string& value) {
    const size_t first = key.find('.');
    const size_t last = key.rfind('.');
    const std::string section = first == last ? key.substr(0, first)
                                              : key.substr(0, first) + " \"" + key.substr(first + 1, last - first - 1) + "\"";
    // The file may not exist before the first setting. Later calls add another section header even
    // if the same one is there already, which git reads as one section.
    const std::string old = fs::exists(file) ? testing::readTextFile(file) : "";
    writeTextFile(file, old + "[" + section + "]\n\t" + key.substr(last + 1) + " = " + value + "\n");
}

// A repository with a tracked file, and the driver git LFS sets up in the
// user's configuration.
void withUsersLfs(const fs::path& root) {
    initRepository(root / "w");
    // The tracked file lies in a folder, so a case can name a driver for it at the top or in src.
    writeTextFile(root / "w/src/art.psd", "x\n");
    git(root / "w", {"add", "src/art.psd"});
    // The programs are bare names, found through PATH and not in the work tree, so these drivers
    // alone give no doubt.
    setIn(root / "home/.gitconfig", "filter.lfs.clean", "git-lfs clean -- %f");
    setIn(root / "home/.gitconfig", "filter.lfs.process", "git-lfs filter-process");
    setIn(root / "home/.gitconfig", "filter.lfs.required", "true");
}

// The same, with a driver of the user's whose program is the work tree's.
void withUsersDriverIntoTheTree(const fs::path& root) {
    withUsersLfs(root);
    // A relative program path resolves in the work tree, here to root/w/tools/fmt.sh. The script
    // isn't planted: where the path leads is enough. It matters only once an attribute names fmt,
    // which each case does in its own way.
    setIn(root / "home/.gitconfig", "filter.fmt.clean", "./tools/fmt.sh %f");
}

// What git reads outside the repository: the user's and the system's
// configuration, and the attribute files that name the drivers they define.
const ScanCase kUserCases[] = {
    {"the user's own aliases, which no repository's can take the place of",
     [](const fs::path& root) {
         initRepository(root / "w");
         // The same kind of setting in the repository's own configuration is doubt; here it is the
         // user's, so where a setting comes from decides, even for the "!" alias below.
         setIn(root / "home/.gitconfig", "alias.st", "status -sb");
         setIn(root / "home/.gitconfig", "alias.amend", "!git commit --amend --no-edit");
     },
     false},
    {"the user's configuration as people keep it",
     [](const fs::path& root) {
         initRepository(root / "w");
         const fs::path file = root / "home/.gitconfig";
         for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                  {"user.name", "Ada"}, {"init.defaultBranch", "main"}, {"core.editor", "vim"}, {"color.ui", "auto"},
                  {"color.diff.meta", "yellow"}, {"pull.rebase", "true"}, {"safe.directory", "*"},
                  {"credential.https://example.com.helper", "!gh auth git-credential"}})
             setIn(file, key, value);
         setIn(root / "etc/gitconfig", "credential.https://source.example.com.helper", "gcloud.sh");
     },
     false},
    // The user's own settings run the user's own programs; only what leads
    // into the work tree is doubt.
    {"the user's pager", [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "home/.gitconfig", "core.pager", "less -R");
         setIn(root / "home/.gitconfig", "pager.branch", "false");
     }, false},
    {"the user's pager reading a key file from where it runs", [](const fs::path& root) {
         initRepository(root / "w");
         // "less -R" above names no file, while "keys" is a file less would open from the folder
         // it runs in, which the repository may fill.
         setIn(root / "home/.gitconfig", "core.pager", "less -k keys");
     }, true},
    {"the system's fsmonitor", [](const fs::path& root) {
         initRepository(root / "w");
         // "true" selects git's built-in monitor and names no program. In a repository's own
         // configuration the same line counts as doubt.
         setIn(root / "etc/gitconfig", "core.fsmonitor", "true");
     }, false},
    {"the system's fsmonitor in the work tree", [](const fs::path& root) {
         initRepository(root / "w");
         // The path is built from root as given, while the scan gets the canonical tree. Where the
         // temporary folder is reached through a link, these are two spellings of one place and
         // still have to match.
         setIn(root / "etc/gitconfig", "core.fsmonitor", (root / "w/.hooks/watch").string());
     }, true},
    {"the user's files of data, wherever they point", [](const fs::path& root) {
         initRepository(root / "w");
         writeTextFile(root / "w/.git-blame-ignore-revs", "# formatting\n");
         // git only reads these files as text, so pointing into the work tree is no doubt, unlike
         // a program or an include that does.
         setIn(root / "home/.gitconfig", "blame.ignoreRevsFile", ".git-blame-ignore-revs");
         setIn(root / "home/.gitconfig", "commit.template", (root / "w/.gitmessage").string());
     }, false},
    {"the user's configuration under XDG", [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "home/.config/git/config", "diff.external", "difft");
     }, false},
    {"the user's external diff from where it runs", [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "home/.config/git/config", "diff.external", "./diff.sh");
     }, true},
    {"an include in the user's configuration", [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "home/.gitconfig", "include.path", "~/team.gitconfig");
         setIn(root / "home/team.gitconfig", "alias.st", "status");
     }, false},
    {"an include of the user's that leads into the work tree", [](const fs::path& root) {
         initRepository(root / "w");
         // The alias would pass in the user's own file, as an earlier row shows. The doubt is that
         // the work tree's content decides what this file says.
         setIn(root / "home/.gitconfig", "include.path", (root / "w/team.gitconfig").string());
         setIn(root / "w/team.gitconfig", "alias.st", "status");
     }, true},
    // A relative path in the user's configuration resolves in the work tree.
    {"the user's relative hooksPath and a hook the repository holds",
     [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "home/.gitconfig", "core.hooksPath", ".githooks");
         writeTextFile(root / "w/.githooks/post-index-change", "#!/bin/sh\n");
     },
     true},
    {"the user's relative hooksPath with no such hook",
     [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "home/.gitconfig", "core.hooksPath", ".githooks");
         writeTextFile(root / "w/.githooks/pre-commit", "#!/bin/sh\n");
     },
     false},
    {"the repository's hooksPath over the user's",
     [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "home/.gitconfig", "core.hooksPath", ".githooks");
         // git reads the repository's configuration after the user's, so this value wins and the
         // hook in .githooks isn't used.
         git(root / "w", {"config", "core.hooksPath", "/nonexistent/hooks"});
         writeTextFile(root / "w/.githooks/post-index-change", "#!/bin/sh\n");
     },
     false},
    // Drivers defined outside, named by attributes inside.
    {"the user's lfs driver named by no attribute", withUsersLfs, false},
    {"the user's lfs driver named by .gitattributes",
     [](const fs::path& root) {
         withUsersLfs(root);
         // Only filter.lfs is defined; no setting defines a diff or merge driver called lfs. The
         // filter that does run is the user's own program, found by name.
         writeTextFile(root / "w/.gitattributes", "*.psd filter=lfs diff=lfs merge=lfs -text\n");
     },
     false},
    {"the user's lfs driver, attributes of built-in drivers only",
     [](const fs::path& root) {
         withUsersLfs(root);
         // None of these names a configured driver: "binary" is a built-in macro, "python" a
         // built-in diff pattern, and "-diff" switches diffing off.
         writeTextFile(root / "w/.gitattributes", "*.png binary\n* text=auto eol=lf\n*.py diff=python\n*.bin -diff\n");
     },
     false},
    {"the user's driver into the work tree named by .gitattributes",
     [](const fs::path& root) {
         withUsersDriverIntoTheTree(root);
         writeTextFile(root / "w/.gitattributes", "*.psd filter=fmt diff=lfs merge=lfs -text\n");
     },
     true},
    {"the user's driver into the work tree named in a folder's .gitattributes",
     [](const fs::path& root) {
         withUsersDriverIntoTheTree(root);
         // The quoted pattern holds a blank, so splitting the line at blanks alone would misread
         // it. FMT differs in case from the driver's fmt, and the answer is still true.
         writeTextFile(root / "w/src/.gitattributes", "\"a b\" -text\n*.psd filter=FMT\n");
     },
     true},
    {"the user's driver into the work tree named by a macro",
     [](const fs::path& root) {
         withUsersDriverIntoTheTree(root);
         // No pattern line mentions fmt: "*.psd" gets "art", and the macro turns that into
         // filter=fmt.
         writeTextFile(root / "w/.gitattributes", "[attr]art filter=fmt\n*.psd art\n");
     },
     true},
    {"the user's driver into the work tree named by info/attributes",
     [](const fs::path& root) {
         withUsersDriverIntoTheTree(root);
         writeTextFile(root / "w/.git/info/attributes", "* filter=fmt\n");
     },
     true},
    {"the user's driver into the work tree named by the user's attributes",
     [](const fs::path& root) {
         withUsersDriverIntoTheTree(root);
         writeTextFile(root / "home/.config/git/attributes", "*.psd filter=fmt\n");
     },
     true},
    {"the user's driver into the work tree named by the file core.attributesFile names",
     [](const fs::path& root) {
         withUsersDriverIntoTheTree(root);
         // This replaces the default attributes file, so the scan has to take the path from the
         // configuration and expand "~/" in it.
         setIn(root / "home/.gitconfig", "core.attributesFile", "~/attributes");
         writeTextFile(root / "home/attributes", "*.psd filter=fmt\n");
     },
     true},
    {"the system's textconv named by .gitattributes",
     [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "etc/gitconfig", "diff.x.textconv", "cat");
         writeTextFile(root / "w/.gitattributes", "* diff=x\n");
     },
     false},
    {"the system's textconv from where it runs named by .gitattributes",
     [](const fs::path& root) {
         initRepository(root / "w");
         setIn(root / "etc/gitconfig", "diff.x.textconv", "./conv");
         writeTextFile(root / "w/.gitattributes", "* diff=x\n");
     },
     true},
    // git reads the index's attributes where the work tree has no plain file of them.
    {"a driver, and the committed .gitattributes deleted",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "filter.fmt.clean", ".tools/fmt.sh"});
         writeTextFile(root / "w/docs/.gitattributes", "*.md filter=fmt\n");
         git(root / "w", {"add", "docs/.gitattributes"});
         // The order matters: once added and then deleted, the attributes remain only in the
         // index, where the scan must look for them.
         fs::remove(root / "w/docs/.gitattributes");
     },
     true},
    {"a driver, and .gitattributes committed as a link",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "diff.fmt.textconv", ".tools/fmt.sh"});
         writeTextFile(root / "w/attributes.txt", "*.md diff=fmt\n");
         // git add stores a link as its target path, so the index holds "attributes.txt" and not
         // the attribute lines. No plain .gitattributes is left in either place, and the answer is
         // doubt.
         fs::create_symlink("attributes.txt", root / "w/.gitattributes");
         git(root / "w", {"add", ".gitattributes"});
     },
     true},
    {"a driver, and the committed .gitattributes in the work tree naming none",
     [](const fs::path& root) {
         initRepository(root / "w");
         git(root / "w", {"config", "filter.fmt.clean", ".tools/fmt.sh"});
         writeTextFile(root / "w/.gitattributes", "*.png binary\n");
         // Here the work tree has the plain file, and it names no driver. The repository's own
         // filter, though it points into the tree, is then no reason for true.
         git(root / "w", {"add", ".gitattributes"});
     },
     false},
    {"the repository's own merge driver named by .gitattributes",
     [](const fs::path& root) {
         initRepository(root / "w");
         // Even a command as harmless as "true" counts when the repository itself defines the
         // driver and an attribute names it; the system's "cat" above passes because of where it
         // is defined.
         git(root / "w", {"config", "merge.x.driver", "true"});
         writeTextFile(root / "w/.gitattributes", "* merge=x\n");
     },
     true},
};

TEST(GitRepositoryScanTest, FindsWhatCouldRunAProgram) {
    // The two arrays differ in length and so in type; spans give them one type to loop over.
    for (const auto& table : {std::span<const ScanCase>(kCases), std::span<const ScanCase>(kUserCases)}) {
        for (const ScanCase& row : table) {
            // A fresh root for each row keeps one case's files out of the next. The home is made
            // before planting and the canonical path taken after it, when w exists. EXPECT lets
            // the remaining rows run after a failure, and the row's name tells which one failed.
            testing::TempDir root("qv-scan");
            fs::create_directories(root / "home");
            row.plant(root.path());
            const fs::path tree = fs::canonical(root / "w");
            EXPECT_EQ(repositoryMayRunProgram(tree, userFiles(root.path()), WorkArea(tree, {}), homeOnly(root.path())), row.mayRunProgram)
                << row.name;
        }
    }
}

}  // namespace
}  // namespace quillaro
