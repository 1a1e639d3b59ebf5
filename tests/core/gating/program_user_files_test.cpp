/*
 * Checks when userFilesMayRunProgram reports that files in the user's home could make a command
 * run something from the agent's work area. Each table row gets its own temporary home and
 * repository, plants files or links there, and compares the answer for one program with the
 * expected one. Dotfiles does the planting and also makes the call, so a row states only what
 * differs. True stands for doubt as well as for a proven path into the repository, as the last
 * test shows with an environment that has no HOME.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/gating/program_user_files.h"
#include "support/temp_dir.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::writeTextFile;

// A home folder, and a dotfiles repository beside it that the agent works
// on, linked into the home as GNU stow links it.
class Dotfiles {
public:
    // Both folders are made up front because fs::canonical in mayRun throws on a missing path, and
    // some rows plant nothing in the repository.
    Dotfiles() : root_("qv-userfiles") {
        fs::create_directories(home());
        fs::create_directories(repository());
    }
    fs::path home() const { return root_ / "home"; }
    fs::path repository() const { return root_ / "dotfiles"; }

    // `name` in the home folder becomes a link to the repository's copy, holding `text`.
    void stow(const std::string& name, const std::string& text) const {
        writeTextFile(repository() / name, text);
        // create_symlink makes no folders itself. For ".gnupg/gpg.conf" the home gets a real
        // .gnupg folder and only gpg.conf in it is a link; for ".lesskey" the parent is the home,
        // which already exists.
        fs::create_directories((home() / name).parent_path());
        fs::create_symlink(repository() / name, home() / name);
    }
    void own(const std::string& name, const std::string& text) const { writeTextFile(home() / name, text); }
    // A script path inside the repository. No row creates the file, so the expected answers depend
    // on where the path lies, not on whether something is there.
    std::string planted() const { return (repository() / "less/lk.sh").string(); }

    bool mayRun(std::string_view program, const AgentEnvironment& more = {}) const {
        AgentEnvironment environment{{"HOME", home().string()}, {"PATH", "/usr/bin:/bin"}};
        // A row's variables are laid over HOME and PATH, so an entry of the same name would
        // replace the default.
        for (const auto& [name, value] : more) environment[name] = value;
        // The temporary folder may itself be reached through a link, so the work area gets the
        // resolved path, the form that followed links end in.
        const fs::path folder = fs::canonical(repository());
        FileReads reads;
        return userFilesMayRunProgram({std::string(program)}, environment, WorkArea(folder, {}), reads);
    }

private:
    testing::TempDir root_;
};

TEST(ProgramUserFilesTest, PerUserFilesFollowedThroughLinks) {
    // The table is built before any fixture exists. The plant callback receives the fixture and
    // can use its paths, but environment holds fixed text, which is why the loop below fills in
    // folder values.
    struct Row {
        const char* name;
        std::function<void(const Dotfiles&)> plant;
        const char* program;
        AgentEnvironment environment;
        bool mayRun;
    };
    const Row rows[] = {
        {"no files", [](const Dotfiles&) {}, "git", {}, false},
        {"less's key file stowed from the repository",
         [](const Dotfiles& d) { d.stow(".lesskey", "#env\nLESSOPEN=|-" + d.planted() + " %s\n"); }, "git", {}, true},
        {"the same for a program that starts no pager",
         [](const Dotfiles& d) { d.stow(".lesskey", "#env\nLESSOPEN=|-" + d.planted() + " %s\n"); }, "ls", {}, false},
        {"less's key file in XDG_CONFIG_HOME",
         [](const Dotfiles& d) { d.stow("cfg/lesskey", "#command\nq quit\n"); }, "git",
         {{"XDG_CONFIG_HOME", ""}}, true},
        {"the configuration folder itself linked",
         [](const Dotfiles& d) {
             // The folder stays empty: a .config that leads into the repository is enough for
             // true, with no configuration file in it.
             fs::create_directories(d.repository() / "config");
             fs::create_symlink(d.repository() / "config", d.home() / ".config");
         }, "git", {}, true},
        {"the user's own key file of display options",
         [](const Dotfiles& d) { d.own(".lesskey", "#command\n\\e q quit\n#env\nLESS = -R --use-color\n"); }, "git", {}, false},
        {"the user's own key file naming the repository's filter",
         [](const Dotfiles& d) { d.own(".lesskey", "#env\nLESSOPEN=|-" + d.planted() + " %s\n"); }, "git", {}, true},
        {"a key file's expansion", [](const Dotfiles& d) { d.own(".lesskey", "#env\nLESS=${MYLESS}\n"); }, "git", {}, true},
        {"a compiled key file", [](const Dotfiles& d) { d.own(".less", std::string("\0M+G", 4)); }, "git", {}, true},
        {"bat's own pager", [](const Dotfiles& d) { d.own(".config/bat/config", "--theme=TwoDark\n--pager=\"less -RF\"\n"); },
         "bat", {}, false},
        {"bat's pager in the repository",
         [](const Dotfiles& d) { d.own(".config/bat/config", "--pager=\"" + d.planted() + "\"\n"); }, "git", {}, true},
        {"gpg's folder stowed", [](const Dotfiles& d) { d.stow(".gnupg/gpg.conf", "keyserver hkps://keys.openpgp.org\n"); },
         "git", {}, true},
        {"gpg's own configuration",
         [](const Dotfiles& d) { d.own(".gnupg/gpg.conf", "keyserver hkps://keys.openpgp.org\nuse-agent\n"); }, "git", {}, false},
        {"gpg's programs in the repository",
         [](const Dotfiles& d) { d.own(".gnupg/gpg.conf", "exec-path " + d.repository().string() + "/bin\n"); }, "gpg", {}, true},
        {"the shell's start-up file stowed", [](const Dotfiles& d) { d.stow(".bashrc", "alias ll='ls -l'\n"); }, "ls",
         {{"SHELL", "/bin/bash"}}, true},
        {"zsh's, in ZDOTDIR", [](const Dotfiles& d) { d.stow("zsh/.zshenv", "export EDITOR=vim\n"); }, "ls",
         {{"SHELL", "/usr/bin/zsh"}, {"ZDOTDIR", ""}}, true},
        {"the user's own start-up file sourcing the repository",
         [](const Dotfiles& d) { d.own(".bashrc", "source ${DOTFILES}/aliases.sh\n"); }, "ls",
         {{"SHELL", "/bin/bash"}, {"DOTFILES", ""}}, true},
        {"an ordinary start-up file",
         [](const Dotfiles& d) {
             // Four lines in one file: a guarded source of another home file, a PATH entry under
             // the home, a source through NVM_DIR, which this row does not set, and a case
             // statement. None of them names the repository, so ordinary shell idioms like these
             // must not count as doubt.
             d.own(".bashrc", "[ -f ~/.bash_aliases ] && . ~/.bash_aliases\nexport PATH=\"$HOME/.local/bin:$PATH\"\n"
                              ". \"$NVM_DIR/nvm.sh\"\ncase $- in *i*) ;; *) return;; esac\n");
         }, "ls", {{"SHELL", "/bin/bash"}}, false},
        {"a file fish sources, linked alone",
         [](const Dotfiles& d) {
             // config.fish is a plain file of the user's; only the conf.d file leads to the
             // repository, and that one link must be found for the row to give true.
             d.own(".config/fish/config.fish", "set -gx EDITOR vim\n");
             d.stow(".config/fish/conf.d/abbr.fish", "abbr -a g git\n");
         }, "ls", {{"SHELL", "/usr/bin/fish"}}, true},
        {"another shell's start-up file", [](const Dotfiles& d) { d.stow(".zshrc", "x\n"); }, "ls", {{"SHELL", "/bin/bash"}}, false},
    };
    for (const Row& row : rows) {
        // A fixture per row keeps one row's links from deciding the next row's answer.
        Dotfiles dotfiles;
        row.plant(dotfiles);
        // Values left empty name the fixture's folders.
        AgentEnvironment environment = row.environment;
        // XDG_CONFIG_HOME becomes home/cfg, where its row stowed cfg/lesskey, and ZDOTDIR becomes
        // home/zsh, where its row stowed .zshenv. Other names, such as DOTFILES, become the
        // repository. A new row that needs a different folder needs its own branch here.
        for (auto& [name, value] : environment)
            if (value.empty())
                value = name == "XDG_CONFIG_HOME" ? (dotfiles.home() / "cfg").string()
                      : name == "ZDOTDIR"         ? (dotfiles.home() / "zsh").string()
                                                  : dotfiles.repository().string();
        EXPECT_EQ(dotfiles.mayRun(row.program, environment), row.mayRun) << row.name;
    }
}

TEST(ProgramUserFilesTest, WithoutAHomeFolderTheFilesAreDoubt) {
    const Dotfiles dotfiles;
    // The call is made directly because Dotfiles::mayRun puts a HOME into the environment.
    const WorkArea area(fs::canonical(dotfiles.repository()), {});
    FileReads reads;
    // The two calls differ only in the program: without a home, git's per-user files cannot be
    // placed and the answer is true, while ls stays false.
    EXPECT_TRUE(userFilesMayRunProgram({"git"}, {{"PATH", "/usr/bin"}}, area, reads));
    EXPECT_FALSE(userFilesMayRunProgram({"ls"}, {{"PATH", "/usr/bin"}}, area, reads));
}

}  // namespace
}  // namespace quillaro
