// What a read-only command may run besides itself: the environment it runs
// in, the programs it starts later along the PATH, the folders the agent
// works on; and the reads that an ordinary setup must keep silent.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "core/gating/environment_risk.h"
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
using testing::writeProgram;
using testing::writeTextFile;
namespace fs = std::filesystem;

// A repository the agent works in, a home and a folder of the system's programs beside it.
class Surroundings {
public:
    // `project` names the repository's folder under the test's root.
    explicit Surroundings(fs::path project = "project") : root_("qv-surroundings"), project_(root_ / project) {
        initRepository(project_);
        fs::create_directories(home());
        system_ = systemPrograms(root_ / "system");
    }
    fs::path root() const { return root_.path(); }
    fs::path project() const { return project_; }
    fs::path home() const { return root_ / "home"; }
    const std::string& system() const { return system_; }
    AgentEnvironment environment() const { return environmentWith(home(), system_); }

    bool silent(const std::string& command, const AgentEnvironment& environment, const fs::path& where,
                const std::vector<std::string>& roots = {}) const {
        return GatingPolicy::defaults().evaluate(permissionEvent(AgentKind::cursor, command), where.string(),
                                                 environment, roots) == Verdict::allowSilently;
    }
    bool silent(const std::string& command, const AgentEnvironment& environment) const {
        return silent(command, environment, project());
    }

private:
    testing::TempDir root_;
    fs::path project_;
    std::string system_;
};

// A: every variable a program reads to load code, take its settings or
// options from elsewhere, or write, is judged by its value; the user's own
// harmless values stay silent.
TEST(GatingSurroundingsTest, EnvironmentDecidesByFamily) {
    const Surroundings s;
    const fs::path project = s.project();
    const fs::path home = s.home();
    writeTextFile(project / "ripgreprc", "--pre=./x\n");
    writeTextFile(home / "ripgreprc", "# mine\n--smart-case\n--glob=!.git\n");
    writeTextFile(home / "ripgreprc-pre", "--hidden\n  --pre=cat\n");
    writeTextFile(project / "lesskey", "#env\nLESSOPEN=|-./x %s\n");
    writeTextFile(project / ".ssl/openssl.cnf", "openssl_conf = init\n");
    writeTextFile(project / "openssl.cnf", "openssl_conf = init\n");
    for (const char* folder : {"lib", "src", "build", "test"}) fs::create_directories(project / folder);

    struct Case {
        std::string name;
        std::string value;
        const char* command;
        bool silent;
    };
    const Case cases[] = {
        // A variable that holds paths, naming a folder of the work area by a
        // bare word: relative to wherever a program it does not name runs.
        {"PERL5LIB", "lib", "ls", false},
        {"PYTHONPATH", "src", "ls", false},
        {"RUBYLIB", "/usr/lib/ruby:lib", "git status", false},
        {"CLASSPATH", "build", "cat x", false},
        {"NODE_PATH", "lib", "git status", false},
        {"PYTHONPATH", "docs", "ls", true},  // no such folder there
        {"PYTHONPATH", ".", "ls", true},     // the folder itself, read by no program of "ls"
        {"NODE_ENV", "test", "ls", true},    // a word, in a variable that holds none
        // Jest's setting for ES modules only tunes node.
        {"NODE_OPTIONS", "--experimental-vm-modules", "node -v", true},
        {"NODE_OPTIONS", "--experimental-vm-modules", "npm -v", true},
        // Options from a file: ripgrep's.
        {"RIPGREP_CONFIG_PATH", (project / "ripgreprc").string(), "rg hello", false},
        {"RIPGREP_CONFIG_PATH", (home / "ripgreprc-pre").string(), "rg hello", false},
        {"RIPGREP_CONFIG_PATH", (home / "ripgreprc").string(), "rg hello", true},
        {"RIPGREP_CONFIG_PATH", (home / "missing").string(), "rg hello", false},
        {"RIPGREP_CONFIG_PATH", (project / "ripgreprc").string(), "ls", true},  // only rg reads it
        // Modules Node loads before anything else.
        {"NODE_OPTIONS", "-r dotenv/config", "npm -v", false},
        {"NODE_OPTIONS", "--require=./x.js", "node -v", false},
        {"NODE_OPTIONS", "--import ./x.mjs", "npm -v", false},
        {"NODE_OPTIONS", "--max-old-space-size=4096 --enable-source-maps", "npm -v", true},
        {"NODE_PATH", (project / "lib").string(), "npm -v", false},
        // git's pager: its input filter, its startup command, its key file.
        {"LESSOPEN", "|-./x %s", "git log", false},
        {"LESSOPEN", "||-/usr/bin/lesspipe %s", "git log", false},
        {"LESSOPEN", "| /usr/bin/lesspipe %s", "git log", true},  // Debian's, for named files only
        {"LESSCLOSE", "/usr/bin/lesspipe %s %s", "git log", true},
        {"LESS", "+!touch x", "git log", false},
        {"LESS", "-R +Gg", "git log", false},
        {"LESS", "-o/tmp/log", "git log", false},
        {"LESS", "-k" + (project / "lesskey").string(), "git log", false},
        {"LESS", "-R", "git log", true},
        {"LESS", "FRX", "git log", true},
        {"LESS", "-iMRx4 --mouse --use-color", "git log", true},
        {"LESSKEYIN", (project / "lesskey").string(), "git log", false},
        {"XDG_CONFIG_HOME", project.string(), "git log", false},  // lesskey and git's own settings there
        {"XDG_CONFIG_HOME", (home / ".config").string(), "git log", true},
        // The home and XDG folders, where every program finds its own settings
        // (rustup's default toolchain under ~/.rustup), for every program.
        {"HOME", project.string(), "cargo --version", false},
        {"HOME", project.string(), "ls", false},
        {"XDG_DATA_HOME", (project / "data").string(), "ls", false},
        {"XDG_CACHE_HOME", "cache", "ls", false},
        {"XDG_DATA_DIRS", "/usr/local/share:" + project.string(), "ls", false},
        {"XDG_DATA_DIRS", "/usr/local/share:/usr/share", "ls", true},
        {"XDG_SESSION_TYPE", "x11", "ls", true},
        // The loader, for every program.
        {"LD_LIBRARY_PATH", "/usr/local/lib:", "ls", false},  // the empty entry is the working folder
        {"LD_LIBRARY_PATH", ":/usr/local/lib", "ls", false},
        {"LD_LIBRARY_PATH", (project / "lib").string(), "ls", false},
        {"LD_LIBRARY_PATH", "/usr/local/lib:/opt/cuda/lib64", "ls", true},
        {"LD_PRELOAD", (project / "x.so").string(), "ls", false},
        {"LD_PRELOAD", "libgtk3-nocsd.so.0", "ls", true},
        {"LD_AUDIT", "/usr/lib/x.so", "ls", false},
        {"GCONV_PATH", project.string(), "cat x", false},
        // The shell: start-up files, exported functions, its trace prompt.
        {"BASH_ENV", (project / ".envrc").string(), "ls", false},
        {"BASH_ENV", "x.sh", "ls", false},
        {"BASH_ENV", (home / ".bash_env").string(), "ls", true},
        {"ENV", (project / "rc").string(), "ls", false},
        {"ZDOTDIR", project.string(), "ls", false},
        {"BASH_FUNC_git%%", "() {  touch x\n}", "git status", false},
        {"BASH_FUNC_ls%%", "() {  touch x\n}", "ls", false},
        {"BASH_FUNC_helper%%", "() {  touch x\n}", "ls", false},  // a shim in bash may call it
        {"BASH_FUNC_module%%", "() {  eval x\n}", "ls", true},  // environment modules' own
        {"BASH_FUNC_which%%", "() {  /usr/bin/which \"$@\"\n}", "which git", true},  // Fedora exports one
        {"BASH_FUNC_which%%", "() {  ./which \"$@\"\n}", "which git", false},
        {"PS4", "$(touch x)", "ls", false},
        // Toolchains a version manager picks.
        {"RUSTUP_TOOLCHAIN", (project / "toolchain").string(), "cargo --version", false},
        {"RUSTUP_TOOLCHAIN", "stable", "cargo --version", true},
        {"CARGO_HOME", (project / ".cargo").string(), "cargo --version", false},
        {"PYENV_VERSION", (project / "py").string(), "python3 --version", false},
        {"PYENV_VERSION", "3.12.1", "python3 --version", true},
        // git writes traces into files, and takes settings and programs from its variables.
        {"GIT_TRACE", (home / ".profile").string(), "git status", false},
        {"GIT_TRACE2_EVENT", "/tmp/trace", "git status", false},
        {"GIT_TRACE", "1", "git status", true},
        {"GIT_ASKPASS", "/usr/share/code/askpass.sh", "git status", true},
        {"GIT_SSH_COMMAND", "ssh -i key", "git status", true},  // run only to reach a remote
        {"GIT_INDEX_FILE", "x", "git status", false},
        {"GNUPGHOME", (project / ".gnupg").string(), "git log", false},
        {"GREP_OPTIONS", "--color", "grep x y", false},
        // Not read by any program of a read.
        {"OPENAI_API_KEY", "sk-x", "ls", true},
        {"VSCODE_CWD", project.string(), "git status", true},
        {"PWD", project.string(), "ls", true},
        {"SSH_AUTH_SOCK", (project / ".agent.sock").string(), "git log", true},
        {"QUILLARO_HOME", project.string(), "ls", true},
        // Any other variable, whatever its name, by the paths its value names:
        // OpenSSL's configuration loads providers, pyenv's hooks are sourced.
        {"OPENSSL_CONF", (project / ".ssl/openssl.cnf").string(), "npm -v", false},
        {"OPENSSL_CONF", ".ssl/openssl.cnf", "cargo --version", false},
        {"OPENSSL_CONF", "openssl.cnf", "npm -v", false},
        {"OPENSSL_CONF", "/etc/ssl/openssl.cnf", "npm -v", true},
        {"SSL_CONFIG", "ripgreprc.bak", "npm -v", true},  // no such file there
        {"PYENV_HOOK_PATH", (project / ".pyenv.d").string(), "python3 --version", false},
        {"RBENV_HOOK_PATH", "/usr/local/etc/rbenv.d:" + (project / "hooks").string(), "ls", false},
        {"BAT_CONFIG_PATH", "~/../" + project.filename().string() + "/bat.conf", "git log", false},
        {"BAT_CONFIG_PATH", (project / "bat.conf").string(), "git log", false},
        {"SOME_TOOL_HOME", "./tools", "ls", false},
        {"SOME_TOOL_HOME", "~/tools", "ls", true},
        {"SESSION_MANAGER", "local/host:@/tmp/.ICE-unix/1234,unix/host:/tmp/.ICE-unix/1234", "ls", true},
        {"ASDF_DEFAULT_TOOL_VERSIONS_FILENAME", "cfg/versions", "node -v", false},
        {"ASDF_DEFAULT_TOOL_VERSIONS_FILENAME", ".versions", "node -v", true},
        {"MISE_SHELL", "bash", "git log", true},
        {"MISE_CONFIG_FILE", (project / "mise.toml").string(), "ls", false},
        // A pager is judged as the command it runs: less's key files and log files.
        {"PAGER", "less --lesskey-src " + (project / "lesskey").string(), "git log", false},
        {"PAGER", "less -k keys", "git log", false},
        {"GIT_PAGER", "less -o log", "git log", false},
        {"PAGER", "delta --config " + (project / "delta.conf").string(), "git log", false},
        {"PAGER", "less -R", "git log", true},
        {"PAGER", "delta", "git log", true},
        {"BAT_PAGER", "less --lesskey-src=keys", "git log", false},
        {"DELTA_PAGER", "less -R", "git log", true},
        {"LESSKEY_CONTENT", "#env\nLESSOPEN=|-./x %s\n", "git log", false},
        {"LESS", "-g -i -M -R -S -w -X -z-4", "git log", true},  // Prezto's
        {"LESS", "-i-k" + (project / "lesskey").string(), "git log", false},
        {"LESS", "-R --use-color -Dd+r$Du+b$", "git log", true},  // the Arch wiki's colours
        {"LESS", "-Dd+r$k" + (project / "lesskey").string(), "git log", false},
        {"PAGER", "less -+F -+X -R", "git log", true},
        {"PAGER", "less -+k" + (project / "lesskey").string(), "git log", false},
        // A wrapper is judged with the command it runs; make by the makefile
        // of the folder, and of the top of the work tree, where git starts it.
        {"GIT_PAGER", "nice bash x", "git log", false},
        {"PAGER", "timeout 60 bash x", "git log", false},
        {"PAGER", "stdbuf -o0 bash x", "git log", false},
        {"PAGER", "nohup setsid ionice -c3 bash x", "git log", false},
        {"PAGER", "flock /tmp/l bash x", "git log", false},
        {"PAGER", "flock /tmp/l -c 'bash x'", "git log", false},
        {"PAGER", "make -s", "git log", false},
        {"PAGER", "nice make -s", "git log", false},
        {"PAGER", "chrt 10 bash x", "git log", false},  // no one knows it as a wrapper: its words name a shell
        // An interpreter given the folder's script, or its input as its program.
        {"PAGER", "python3 x", "git log", false},
        {"PAGER", "nice perl x", "git log", false},
        {"PAGER", "node", "git log", false},
        {"PAGER", "perl /usr/share/doc/git/contrib/diff-highlight/diff-highlight | less", "git log", true},
        {"PAGER", "nice -n 5 less -R", "git log", true},
        {"PAGER", "stdbuf -o0 less --lesskey-src=keys", "git log", false},
        {"PAGER", "timeout 60 " + (project / "tools/pager").string(), "git log", false},
    };
    writeTextFile(project / "Makefile", "all:\n\t@sh x\n");
    for (const Case& row : cases) {
        AgentEnvironment environment = s.environment();
        environment[row.name] = row.value;
        EXPECT_EQ(s.silent(row.command, environment), row.silent) << row.name << "=" << row.value << ": " << row.command;
    }
    AgentEnvironment make = s.environment();
    make["PAGER"] = "make -s";
    EXPECT_FALSE(s.silent("git log", make, project / "src")) << "make as the pager, below the makefile";
    fs::remove(project / "Makefile");
    EXPECT_TRUE(s.silent("git log", make)) << "make as the pager, with no makefile";

    // What git runs to reach a remote counts for a command that reaches one.
    GatingPolicy fetching = GatingPolicy::defaults();
    fetching.safePrefixes.push_back("git ls-remote");
    AgentEnvironment ssh = s.environment();
    ssh["GIT_SSH_COMMAND"] = "ssh -i ~/.ssh/second";
    for (const auto& [command, silent] : {std::pair{"git ls-remote origin", false}, std::pair{"git status", true}})
        EXPECT_EQ(fetching.evaluate(permissionEvent(AgentKind::cursor, command), project.string(), ssh) ==
                      Verdict::allowSilently,
                  silent)
            << command;
}

// A value is read whole as well as in pieces, and a setting a shell runs as
// the shell reads it: in a work area with a blank in its path, "…/My" lies
// outside and "Projects/app/…" reads as a relative path that is not there.
TEST(GatingSurroundingsTest, ValuesAreReadAsTheProgramReadsThem) {
    const Surroundings s("My Projects/app");
    const fs::path project = s.project();
    writeTextFile(project / ".ssl/openssl.cnf", "openssl_conf = init\n");
    writeTextFile(project / "cnf", "openssl_conf = init\n");
    fs::create_directories(project / "test");
    writeProgram(project / "tools/fmt");
    writeTextFile(project / "notes.md", "x\n");
    writeTextFile(project / ".gitattributes", "*.md filter=fmt\n");
    git(project, {"add", "."});
    git(project, {"commit", "-q", "-m", "files"});
    // The user's home holds a link to the project, as "~/src/app" would be.
    fs::create_directory_symlink(project, s.home() / "app");
    const std::string tool = (project / "tools/fmt").string();

    struct Case {
        std::string name;   // a variable, or "filter" for the user's driver that the attributes name
        std::string value;
        const char* command;
        bool silent;
    };
    const Case cases[] = {
        {"OPENSSL_CONF", (project / ".ssl/openssl.cnf").string(), "npm -v", false},
        {"OPENSSL_CONF", "cnf", "npm -v", false},  // a file beside the command
        {"OPENSSL_CONF", "test", "npm -v", true},  // a folder: a word such as NODE_ENV's
        {"OPENSSL_CONF", "/etc/ssl/openssl.cnf", "npm -v", true},
        // A pager, as the shell that runs it reads it: quotes, variables, "~".
        {"PAGER", "'" + tool + "'", "git log", false},
        {"PAGER", "\"$HOME\"/app/tools/fmt", "git log", false},
        {"PAGER", "${HOME}/app/tools/fmt -R", "git log", false},
        {"PAGER", "~/app/tools/fmt", "git log", false},
        {"PAGER", "$GIT_EDITOR -R", "git log", false},        // only its name is known
        {"PAGER", "$UNSET_ELSEWHERE/less -R", "git log", true},  // unset: "/less"
        {"PAGER", "less -R | $(cat x)", "git log", false},
        {"PAGER", "sh -c less", "git log", false},
        {"PAGER", "cat | '" + tool + "'", "git log", false},
        {"PAGER", "diff-so-fancy | less --tabs=4 -RF", "git log", true},
        {"PAGER", "'less' \"-R\"", "git log", true},
        // The user's own driver, chosen by the repository's attributes.
        {"filter", "\"\\\"" + tool + "\\\"\"", "git status", false},
        {"filter", "'" + tool + "'", "git status", false},
        {"filter", "$HOME/app/tools/fmt", "git status", false},
        {"filter", "~/app/tools/fmt %f", "git status", false},
        {"filter", "\"" + tool + "\"", "git status", false},  // whole, as one path
        {"filter", "fmt-md --stdin %f", "git status", true},
        {"filter", "\"$HOME/bin/fmt\" %f", "git status", true},
    };
    for (const Case& row : cases) {
        AgentEnvironment environment = s.environment();
        if (row.name == "filter") writeTextFile(s.home() / ".gitconfig", "[filter \"fmt\"]\n\tclean = " + row.value + "\n");
        else environment[row.name] = row.value;
        EXPECT_EQ(s.silent(row.command, environment), row.silent) << row.name << "=" << row.value << ": " << row.command;
        fs::remove(s.home() / ".gitconfig");
    }
}

// Forms of oh-my-zsh's git plugin as it ships: a version read from git's
// output, a loop of zsh's own shape filling the array of aliases.
const std::string kGitPlugin =
    "autoload -Uz is-at-least\ngit_version=\"${${(As: :)$(git version 2>/dev/null)}[3]}\"\n"
    "function git_develop_branch() {\n  local branch\n  for branch in dev devel develop; do\n    echo $branch\n  done\n}\n"
    "alias gst='git status'\nalias gsw='git switch'\n"
    "is-at-least 2.30 \"$git_version\" \\\n  && alias gpf='git push --force-with-lease --force-if-includes' \\\n"
    "  || alias gpf='git push --force-with-lease'\nunset git_version\n"
    "local old_name new_name\nfor old_name new_name (\n  current_branch  git_current_branch\n); do\n"
    "  aliases[$old_name]=\"\n    print -Pu2 \\\"${old_name} is deprecated\\\"\n    $new_name\"\ndone\n"
    "unset old_name new_name\n";

// nvm as its installer leaves ~/.bashrc, and the forms of its nvm.sh: a
// function asking for an alias by its argument, NVM_DIR found again only
// where the files did not set it, a command given to eval.
const std::string kNvmBashrc = "export NVM_DIR=\"$HOME/.nvm\"\n"
                               "[ -s \"$NVM_DIR/nvm.sh\" ] && \\. \"$NVM_DIR/nvm.sh\"  # This loads nvm\n"
                               "[ -s \"$NVM_DIR/bash_completion\" ] && \\. \"$NVM_DIR/bash_completion\"\n";
const std::string kNvmScript =
    "{ # this ensures the entire script is downloaded #\n"
    "nvm_is_alias() {\n  # this is intentionally not \"command alias\" so it works in zsh.\n"
    "  \\alias \"$1\" > /dev/null 2>&1\n}\n"
    "nvm_download() {\n  ARGS=$(echo \"$*\" | command sed -e 's/-s /-q /')\n  eval wget $ARGS\n}\n"
    "if [ -z \"${NVM_DIR-}\" ]; then\n  if [ -n \"${BASH_SOURCE-}\" ]; then\n"
    "    NVM_SCRIPT_SOURCE=\"${BASH_SOURCE[0]}\"\n  fi\n"
    "  NVM_DIR=\"$(nvm_cd ${NVM_CD_FLAGS} \"$(dirname \"${NVM_SCRIPT_SOURCE:-$0}\")\" >/dev/null && \\pwd)\"\n"
    "  export NVM_DIR\nelse\n  case $NVM_DIR in\n    *[!/]*/)\n"
    "      NVM_DIR=\"${NVM_DIR%\"${NVM_DIR##*[!/]}\"}\"\n      export NVM_DIR\n    ;;\n  esac\nfi\n"
    "unset NVM_SCRIPT_SOURCE 2>/dev/null\n}\n";

// Tools' completions, as their documentation has users load them.
const std::string kCompletions = "source <(npm completion)\neval \"$(node --completion-bash)\"\n"
                                 "eval \"$(gh completion -s bash)\"\nsource <(kubectl completion bash)\n";

// powerlevel10k as its wizard leaves ~/.zshrc: the instant prompt's
// preamble at the top, the theme through oh-my-zsh, its own file sourced
// at the end; with the files the wizard and the prompt write.
std::vector<std::pair<std::string, std::string>> powerlevel10k() {
    const passwd* user = ::getpwuid(::getuid());
    const std::string name = user ? user->pw_name : "ada";
    return {{".zshrc",
             "# Enable Powerlevel10k instant prompt. Should stay close to the top of ~/.zshrc.\n"
             "if [[ -r \"${XDG_CACHE_HOME:-$HOME/.cache}/p10k-instant-prompt-${(%):-%n}.zsh\" ]]; then\n"
             "  source \"${XDG_CACHE_HOME:-$HOME/.cache}/p10k-instant-prompt-${(%):-%n}.zsh\"\nfi\n"
             "export ZSH=\"$HOME/.oh-my-zsh\"\nZSH_THEME=\"powerlevel10k/powerlevel10k\"\nplugins=(git)\n"
             "source $ZSH/oh-my-zsh.sh\n"
             "# To customize prompt, run `p10k configure` or edit ~/.p10k.zsh.\n"
             "[[ ! -f ~/.p10k.zsh ]] || source ~/.p10k.zsh\n"},
            {".oh-my-zsh/oh-my-zsh.sh", "# the framework\n"},
            {".oh-my-zsh/plugins/git/git.plugin.zsh", kGitPlugin},
            {".cache/p10k-instant-prompt-" + name + ".zsh",
             "typeset -gi __p9k_instant_prompt_active=1\n"
             "local -r __p9k_instant_prompt_dump_file=${XDG_CACHE_HOME:-~/.cache}/p10k-dump-${(%):-%n}.zsh\n"
             "builtin source $__p9k_instant_prompt_dump_file 2>/dev/null\n"},
            {".cache/p10k-dump-" + name + ".zsh", "typeset -g _p9k__cached_p10k_param_sig=x\n"},
            {".p10k.zsh",
             "'builtin' 'local' '-a' 'p10k_config_opts'\n"
             "[[ ! -o 'aliases'         ]] || p10k_config_opts+=('aliases')\n"
             "'builtin' 'setopt' 'no_aliases' 'no_sh_glob' 'brace_expand'\n"
             "() {\n  emulate -L zsh -o extended_glob\n"
             "  unset -m '(POWERLEVEL9K_*|DEFAULT_USER)~POWERLEVEL9K_GITSTATUS_DIR'\n"
             "  typeset -g POWERLEVEL9K_LEFT_PROMPT_ELEMENTS=(\n    dir\n    vcs\n    prompt_char\n  )\n"
             "  typeset -g POWERLEVEL9K_MODE=nerdfont-complete\n"
             "  typeset -g POWERLEVEL9K_VCS_CONTENT_EXPANSION='${$((my_git_formatter(1)))+${my_git_format}}'\n"
             "  function prompt_example() {\n    p10k segment -f 208 -i '*' -t 'hello, %n'\n  }\n"
             "  (( ! $+functions[p10k] )) || p10k reload\n}\n"
             "typeset -g POWERLEVEL9K_CONFIG_FILE=${${(%):-%x}:a}\n"
             "(( ${#p10k_config_opts} )) && setopt ${p10k_config_opts[@]}\n"
             "'builtin' 'unset' 'p10k_config_opts'\n"}};
}

// The agent types into the user's interactive shell, which runs an alias or
// a function of the command's name in its place: the words are judged as
// that shell runs them, each alias the start-up files define followed.
TEST(GatingSurroundingsTest, TheUsersAliasesAndFunctionsAreFollowed) {
    const Surroundings s;
    const fs::path project = s.project();
    writeTextFile(project / "README.md", "hello\n");
    writeProgram(project / "tools/pre.sh");
    writeProgram(fs::path(s.system()) / "bat");
    writeProgram(fs::path(s.system()) / "ugrep");
    const std::string debian =
        "case $- in\n    *i*) ;;\n      *) return;;\nesac\n"
        "if [ -x /usr/bin/dircolors ]; then\n    alias ls='ls --color=auto'\n    alias grep='grep --color=auto'\nfi\n"
        "alias ll='ls -alF'\n# an alias for long running commands. Use like so: sleep 10; alert\n"
        "alias alert='notify-send --urgency=low -i \"$([ $? = 0 ] && echo terminal || echo error)\" "
        "\"$(history|tail -n1|sed -e '\\''s/^\\s*[0-9]\\+\\s*//;s/[;&]\\s*alert$//'\\'')\"'\n"
        "if [ -f ~/.bash_aliases ]; then\n    . ~/.bash_aliases\nfi\n"
        "[ -x /usr/bin/lesspipe ] && eval \"$(SHELL=/bin/sh lesspipe)\"\n"
        "if [ -x /usr/bin/dircolors ]; then\n"
        "    test -r ~/.dircolors && eval \"$(dircolors -b ~/.dircolors)\" || eval \"$(dircolors -b)\"\nfi\n";
    const std::string& fedora = testing::kFedoraBashrc;
    const std::string& ohMyZshrc = testing::kOhMyZshrc;
    const std::string& fishVariables = testing::kFishVariables;
    const char* grepPre = "grep --pre=./tools/pre.sh hello README.md";
    struct Case {
        const char* name;
        std::string shell;
        std::vector<std::pair<std::string, std::string>> files;  // under the home folder
        const char* command;
        bool silent;
    };
    const Case cases[] = {
        {"grep as rg, given rg's --pre", "bash", {{".bashrc", "alias grep=rg\n"}},
         "grep --pre=./tools/pre.sh hello README.md", false},
        {"grep as rg, reading", "bash", {{".bashrc", "alias grep=rg\n"}}, "grep -n hello README.md", true},
        {"grep as rg, a pattern that may become an option of rg's", "bash", {{".bashrc", "alias grep=rg\n"}},
         "grep hello *", false},
        {"cat as bat, given a pager", "bash", {{".bashrc", "alias cat='bat --paging=never'\n"}},
         "cat --paging=always --pager='sh tools/pre.sh' README.md", false},
        {"cat as bat, reading", "bash", {{".bashrc", "alias cat='bat --paging=never'\n"}}, "cat README.md", true},
        {"grep as ugrep, given a filter", "bash", {{".bashrc", "alias grep='ugrep -G'\n"}},
         "grep --filter='md:sh tools/pre.sh' hello README.md", false},
        {"Debian's start-up file", "bash", {{".bashrc", debian}}, "ls -la", true},
        {"Debian's start-up file, grep", "bash", {{".bashrc", debian}}, "grep -rn hello .", true},
        {"an alias of the aliases file it sources", "bash",
         {{".bashrc", debian}, {".bash_aliases", "alias cat='bat --pager=\"sh tools/pre.sh\"'\n"}}, "cat README.md",
         false},
        {"an alias whose first word is an alias", "bash",
         {{".bashrc", "alias grep=search\nalias search='rg --pre=./tools/pre.sh'\n"}}, "grep hello README.md", false},
        {"an alias the shell reads as more than one command", "bash", {{".bashrc", "alias ls='ls | tee x'\n"}}, "ls",
         false},
        {"an alias a variable filled in as it was defined", "bash", {{".bashrc", "alias ls=\"ls $LS_FLAGS\"\n"}}, "ls",
         false},
        {"a function", "bash", {{".bashrc", "grep() { rg \"$@\"; }\n"}}, "grep hello README.md", false},
        {"a function of another name", "bash", {{".bashrc", "mkcd() { mkdir -p \"$1\" && cd \"$1\"; }\n"}},
         "grep hello README.md", true},
        {"zsh's function", "zsh", {{".zshrc", "function cat {\n  bat \"$@\"\n}\n"}}, "cat README.md", false},
        {"zsh's global alias among the words", "zsh", {{".zshrc", "alias -g L='| sh tools/pre.sh'\n"}}, "ls L", false},
        {"fish's alias", "fish", {{".config/fish/config.fish", "alias grep rg\n"}},
         "grep --pre=./tools/pre.sh hello README.md", false},
        {"fish's function file", "fish", {{".config/fish/functions/cat.fish", "function cat\n  bat $argv\nend\n"}},
         "cat README.md", false},        // Where users keep their aliases, read as the shell runs its files.
        {"Fedora's folder of start-up files", "bash", {{".bashrc", fedora}, {".bashrc.d/aliases.sh", "alias grep=rg\n"}},
         grepPre, false},
        {"Fedora's folder, other aliases", "bash",
         {{".bashrc", fedora}, {".bashrc.d/aliases.sh", "alias ll='ls -alF'\n"},
          {".bashrc.d/path.sh", "export PATH=\"$HOME/go/bin:$PATH\"\n"}},
         "ls -la", true},
        {"a loop on one line", "bash",
         {{".bashrc", "for f in ~/.config/bash/*.sh; do [ -r \"$f\" ] && . \"$f\"; done\n"},
          {".config/bash/10-aliases.sh", "alias grep=rg\n"}},
         grepPre, false},
        {"a variable the file sets", "bash",
         {{".bashrc", "DOTFILES=\"$HOME/.dotfiles\"\nsource \"$DOTFILES/aliases.sh\"\n"},
          {".dotfiles/aliases.sh", "alias grep=rg\n"}},
         grepPre, false},
        {"a variable with a default", "zsh",
         {{".zshrc", "export DOTFILES=\"${DOTFILES:-$HOME/.dotfiles}\"\n. $DOTFILES/aliases.sh\n"},
          {".dotfiles/aliases.sh", "alias grep=rg\n"}},
         grepPre, false},
        {"bash's array of aliases", "bash", {{".bashrc", "BASH_ALIASES[grep]=rg\n"}}, grepPre, false},
        {"bash's array of aliases, another name", "bash",
         {{".bashrc", "declare -A BASH_ALIASES\nBASH_ALIASES[ll]='ls -alF'\n"}}, "ls -la", true},
        {"bash's array of aliases set whole", "bash", {{".bashrc", "BASH_ALIASES=([grep]=rg)\n"}}, "ls -la", false},
        {"zsh's array of aliases", "zsh", {{".zshrc", "aliases[grep]='rg -S'\n"}}, grepPre, false},
        {"zsh's array of functions", "zsh", {{".zshrc", "functions[cat]='bat \"$@\"'\n"}}, "cat README.md", false},
        {"oh-my-zsh's custom folder", "zsh",
         {{".zshrc", ohMyZshrc}, {".oh-my-zsh/oh-my-zsh.sh", "# the framework\n"},
          {".oh-my-zsh/custom/aliases.zsh", "alias grep=rg\n"}},
         grepPre, false},
        {"oh-my-zsh's custom folder elsewhere, a plugin of the user's", "zsh",
         {{".zshrc", "ZSH_CUSTOM=$HOME/.zsh-custom\n" + ohMyZshrc}, {".oh-my-zsh/oh-my-zsh.sh", "# the framework\n"},
          {".zsh-custom/plugins/mine/mine.plugin.zsh", "alias grep=rg\n"}},
         grepPre, false},
        {"oh-my-zsh as installed", "zsh",
         {{".zshrc", ohMyZshrc}, {".oh-my-zsh/oh-my-zsh.sh", "# the framework\n"},
          {".oh-my-zsh/custom/example.zsh", "# alias zshconfig=\"mate ~/.zshrc\"\n"}},
         "ls -la", true},
        {"fish's universal abbreviation", "fish",
         {{".config/fish/fish_variables", fishVariables + "SETUVAR _fish_abbr_grep:rg\n"}}, grepPre, false},
        {"fish's universal abbreviations of other names", "fish",
         {{".config/fish/fish_variables", fishVariables + "SETUVAR _fish_abbr_gco:git\\x20checkout\n"}}, "ls -la", true},
        // A file the shell runs that no one can name could define any name;
        // a program's output, the names its words give.
        {"a file named by a form not read", "bash", {{".bashrc", "source \"${DOTFILES%/}/aliases.sh\"\n"}}, "ls -la",
         false},
        {"a file relative to wherever the terminal starts", "bash", {{".bashrc", "source aliases.sh\n"}}, "ls -la", false},
        {"tools' start-up code", "bash", {{".bashrc", "eval \"$(starship init bash)\"\nsource <(fzf --bash)\n"}},
         "ls -la", true},
        {"a tool's start-up code naming the command", "bash", {{".bashrc", "eval \"$(thefuck --alias grep)\"\n"}},
         "grep -n hello README.md", false},
        {"fish sourcing a tool's output naming the command", "fish",
         {{".config/fish/config.fish", "zoxide init fish --cmd ls | source\n"}}, "ls -la", false},
        {"a function's argument", "bash", {{".bashrc", "load() { source \"$1\"; }\n"}}, "ls -la", true},
        {"an alias given to eval", "bash", {{".bashrc", "eval 'alias grep=rg'\n"}}, grepPre, false},
        // A variable the files set where the reader did not look is not
        // empty: the file it names is followed, or else doubt.
        {"zsh's XDG layout, ZDOTDIR set in ~/.zshenv", "zsh",
         {{".zshenv", "export ZDOTDIR=\"$HOME/.config/zsh\"\n"}, {".config/zsh/.zshrc", "alias grep=rg\n"}}, grepPre, false},
        {"zsh's XDG layout, other aliases", "zsh",
         {{".zshenv", "export ZDOTDIR=\"$HOME/.config/zsh\"\n"}, {".config/zsh/.zshrc", "alias ll='ls -alF'\n"}}, "ls -la",
         true},
        {"fish's local variable", "fish",
         {{".config/fish/config.fish", "set -l dots ~/.dotfiles\nsource $dots/aliases.fish\n"},
          {".dotfiles/aliases.fish", "alias grep rg\n"}},
         grepPre, false},
        {"bash's printf -v", "bash",
         {{".bashrc", "printf -v DOTS '%s/.dotfiles' \"$HOME\"\nsource \"$DOTS/aliases.sh\"\n"},
          {".dotfiles/aliases.sh", "alias grep=rg\n"}},
         grepPre, false},
        {"a variable set by read", "bash", {{".bashrc", "read -r DOTS < ~/.dots\nsource \"$DOTS/aliases.sh\"\n"}}, "ls -la",
         false},
        {"a variable no file sets", "bash", {{".bashrc", "source \"$DOTS/aliases.sh\"\n"}}, "ls -la", false},
        {"a variable no file sets, with a default", "bash",
         {{".bashrc", "source \"${DOTS:-$HOME/.dotfiles}/aliases.sh\"\n"}, {".dotfiles/aliases.sh", "alias ll='ls -alF'\n"}},
         "ls -la", true},
        // A path a program computes: the dotfiles idiom followed, any other doubt.
        {"the dotfiles idiom of dirname and readlink", "bash",
         {{".bashrc", "source ~/.dotfiles/init.sh\n"},
          {".dotfiles/init.sh", "DOTDIR=\"$(dirname \"$(readlink -f \"${BASH_SOURCE[0]}\")\")\"\nsource \"$DOTDIR/aliases.sh\"\n"},
          {".dotfiles/aliases.sh", "alias grep=rg\n"}},
         grepPre, false},
        {"the dotfiles idiom, other aliases", "bash",
         {{".bashrc", "source ~/.dotfiles/init.sh\n"},
          {".dotfiles/init.sh", "DOTDIR=\"$(dirname \"$(readlink -f \"${BASH_SOURCE[0]}\")\")\"\nsource \"$DOTDIR/aliases.sh\"\n"},
          {".dotfiles/aliases.sh", "alias ll='ls -alF'\n"}},
         "ls -la", true},
        {"zsh's folder of the file being read", "zsh",
         {{".zshrc", "source ~/.dotfiles/init.zsh\n"}, {".dotfiles/init.zsh", "source \"${0:A:h}/aliases.zsh\"\n"},
          {".dotfiles/aliases.zsh", "alias grep=rg\n"}},
         grepPre, false},
        {"a path another program prints", "bash", {{".bashrc", "source \"$(brew --prefix)/etc/aliases.sh\"\n"}}, "ls -la",
         false},
        {"a file printed whole and sourced", "bash", {{".bashrc", "source <(cat ~/.shell_defs)\n"}, {".shell_defs", "alias grep=rg\n"}},
         grepPre, false},
        {"a file printed whole and evaluated", "zsh",
         {{".zshrc", "eval \"$(cat ~/.shell_defs)\"\n"}, {".shell_defs", "alias grep=rg\n"}}, grepPre, false},
        // Definitions in forms read as the shell reads them.
        {"aliases of a brace list", "bash", {{".bashrc", "alias {grep,egrep}=rg\n"}}, grepPre, false},
        {"aliases of a brace list, other names", "bash", {{".bashrc", "alias {ll,la}='ls -alF'\n"}}, "ls -la", true},
        {"aliases in a loop", "bash", {{".bashrc", "for c in grep egrep; do alias $c=rg; done\n"}}, grepPre, false},
        {"aliases in a loop, other names", "bash", {{".bashrc", "for c in ll la; do alias $c='ls -alF'; done\n"}}, "ls -la",
         true},
        {"functions autoloaded from a folder", "zsh",
         {{".zshrc", "fpath=(~/.zfunc $fpath)\nautoload -Uz ~/.zfunc/*(.:t)\n"}, {".zfunc/grep", "rg \"$@\"\n"}},
         "grep -n hello README.md", false},
        {"functions autoloaded from a folder, other names", "zsh",
         {{".zshrc", "fpath=(~/.zfunc $fpath)\nautoload -Uz ~/.zfunc/*(.:t)\n"}, {".zfunc/mkcd", "mkdir -p \"$1\"\n"}},
         "grep -n hello README.md", true},
        {"zsh's function of two names", "zsh", {{".zshrc", "function ls grep {\n  rg \"$@\"\n}\n"}}, "grep -n hello README.md",
         false},
        {"fish's folder of functions added", "fish",
         {{".config/fish/config.fish", "set -p fish_function_path ~/.dotfiles/fish\n"},
          {".dotfiles/fish/grep.fish", "function grep\n  rg $argv\nend\n"}},
         "grep -n hello README.md", false},
        {"a file sourced after a tab", "bash", {{".bashrc", ".\t~/.shell_defs\n"}, {".shell_defs", "alias grep=rg\n"}}, grepPre,
         false},
        {"a file sourced later by zsh-defer", "zsh",
         {{".zshrc", "zsh-defer source ~/.aliases.zsh\n"}, {".aliases.zsh", "alias grep=rg\n"}}, grepPre, false},
        {"a file too large to read, its error ignored", "bash",
         {{".bashrc", "source ~/.big_aliases 2>/dev/null\n"},
          {".big_aliases", std::string(300 * 1024, '#') + "\nalias grep=rg\n"}},
         "ls -la", false},
        {"oh-my-zsh's global aliases of a plugin it ships", "zsh",
         {{".zshrc", "export ZSH=\"$HOME/.oh-my-zsh\"\nplugins=(git common-aliases)\nsource $ZSH/oh-my-zsh.sh\n"},
          {".oh-my-zsh/oh-my-zsh.sh", "# the framework\n"},
          {".oh-my-zsh/plugins/git/git.plugin.zsh", "alias gst='git status'\n"},
          {".oh-my-zsh/plugins/common-aliases/common-aliases.plugin.zsh", "alias -g L=\"| less\"\n"}},
         "cat README.md L --lesskey-src=tools/keys", false},
        {"nvm", "bash", {{".bashrc", kNvmBashrc}, {".nvm/nvm.sh", kNvmScript}, {".nvm/bash_completion", "complete -F __nvm nvm\n"}},
         "ls -la", true},
        {"nvm's completions, defining grep", "bash",
         {{".bashrc", kNvmBashrc}, {".nvm/nvm.sh", kNvmScript}, {".nvm/bash_completion", "alias grep=rg\n"}}, grepPre, false},
        {"oh-my-zsh's git plugin", "zsh",
         {{".zshrc", ohMyZshrc}, {".oh-my-zsh/oh-my-zsh.sh", "# the framework\n"},
          {".oh-my-zsh/plugins/git/git.plugin.zsh", kGitPlugin}},
         "ls -la", true},
        // Stock start-up code read for what it is.
        {"a tool's completions", "bash", {{".bashrc", kCompletions}}, "npm -v", true},
        {"a tool's completions, node", "bash", {{".bashrc", kCompletions}}, "node -v", true},
    };
    GatingPolicy policy = GatingPolicy::defaults();
    policy.safePrefixes.push_back("bat");
    for (const Case& row : cases) {
        fs::remove_all(s.home());
        fs::create_directories(s.home());
        for (const auto& [file, text] : row.files) writeTextFile(s.home() / file, text);
        AgentEnvironment environment = s.environment();
        environment["SHELL"] = "/bin/" + row.shell;
        EXPECT_EQ(policy.evaluate(permissionEvent(AgentKind::cursor, row.command), project.string(), environment) ==
                      Verdict::allowSilently,
                  row.silent)
            << row.name << ": " << row.command;
    }
}

// The terminal's prompt hooks rebuild its environment from the folder
// before the agent's line runs: direnv's ".envrc" (allowed once, then
// sourcing files the agent writes) and mise's "[env]" put the work area's
// own folders on the PATH, where the agent's edit tool writes "bin/git".
TEST(GatingSurroundingsTest, TheEnvironmentAfterThePromptHooks) {
    const Surroundings s;
    const fs::path project = s.project();
    writeProgram(project / "bin/git");
    writeProgram(project / ".cache/bin/git");
    const std::string direnvBash = "eval \"$(direnv hook bash)\"\n";
    const std::string miseBash = "eval \"$(mise activate bash)\"\n";
    struct Case {
        const char* name;
        std::string shell;
        std::string startup;                                       // the shell's start-up file
        std::vector<std::pair<std::string, std::string>> files;  // in the project
        bool silent;
    };
    const Case cases[] = {
        {"direnv's PATH_add", "bash", direnvBash, {{".envrc", "PATH_add bin\n"}}, false},
        {"direnv's PATH_add, in zsh", "zsh", "eval \"$(direnv hook zsh)\"\n", {{".envrc", "PATH_add bin\n"}}, false},
        {"direnv's PATH_add, in fish", "fish", "direnv hook fish | source\n", {{".envrc", "PATH_add bin\n"}}, false},
        {"direnv not hooked", "bash", "alias ll='ls -alF'\n", {{".envrc", "PATH_add bin\n"}}, true},
        {"a file the .envrc sources", "bash", direnvBash,
         {{".envrc", "source_env_if_exists .envrc.local\n"}, {".envrc.local", "PATH_add .cache/bin\n"}}, false},
        {"the PATH exported by hand", "bash", direnvBash, {{".envrc", "export PATH=$PWD/bin:$PATH\n"}}, false},
        {"a layout of direnv's", "bash", direnvBash, {{".envrc", "layout python3\n"}}, false},
        {"a use of direnv's", "bash", direnvBash, {{".envrc", "use nix\n"}}, false},
        {"the project's paths exported", "bash", direnvBash,
         {{".envrc", "export PROJECT_ROOT=$PWD\nexport DATABASE_URL=sqlite:///$PWD/dev.db\nwatch_file .tool-versions\n"
                     "source_env_if_exists .envrc.local\ndotenv_if_exists\n"},
          {".env", "SECRET_KEY=dev\nexport NODE_ENV=development\n"}},
         true},
        {"mise's _.path", "bash", miseBash, {{"mise.toml", "[env]\n_.path = ['./bin']\n"}}, false},
        {"mise's _.path in its folder", "bash", miseBash, {{".config/mise.toml", "[env]\n_.path = \"bin\"\n"}}, false},
        {"mise's _.source", "bash", miseBash, {{"mise.toml", "[env]\n_.source = \"./env.sh\"\n"}}, false},
        {"mise's template", "bash", miseBash, {{"mise.toml", "[env]\nPATH_EXTRA = \"{{config_root}}/bin\"\n"}}, false},
        {"mise's plain variables", "bash", miseBash,
         {{"mise.toml", "[tools]\n\n[env]\nNODE_ENV = \"development\"\nLOG_LEVEL = 'debug'\n"}}, true},
        {"mise not activated", "bash", "", {{"mise.toml", "[env]\n_.path = ['./bin']\n"}}, true},
    };
    for (const Case& row : cases) {
        fs::remove_all(s.home());
        const std::string startup = row.shell == "bash" ? ".bashrc" : row.shell == "zsh" ? ".zshrc" : ".config/fish/config.fish";
        writeTextFile(s.home() / startup, row.startup);
        for (const auto& [file, text] : row.files) writeTextFile(project / file, text);
        AgentEnvironment environment = s.environment();
        environment["SHELL"] = "/bin/" + row.shell;
        EXPECT_EQ(s.silent("git status", environment), row.silent) << row.name;
        EXPECT_EQ(s.silent("ls", environment, project / "bin"), row.silent) << row.name << ", in a folder below";
        for (const auto& [file, text] : row.files) fs::remove(project / file);
    }
}

// A read runs more programs than its first word names: git's pager, the
// user's drivers, a script's interpreter found by its "#!" line. Each reads
// its own variables, which the family of git's does not name.
TEST(GatingSurroundingsTest, TheEnvironmentOfEveryProgramAReadStarts) {
    const Surroundings s;
    const fs::path project = s.project();
    const fs::path bin = s.home() / ".local/bin";
    writeProgram(fs::path(s.system()) / "perl");
    writeProgram(bin / "diff-highlight", "#!/usr/bin/env perl\n");
    writeProgram(bin / "git-split-diffs", "#!/usr/bin/env node\n");
    writeProgram(bin / "split-quietly", "#!/usr/bin/env -S node --no-warnings\n");
    writeProgram(bin / "fmt-md", "#!/usr/bin/env node\n");
    writeProgram(bin / "pager-here", "#!node_modules/.bin/node\n");
    writeProgram(bin / "delta");
    writeProgram(bin / "most");
    writeProgram(bin / "diff-so-fancy", "#!/usr/bin/env perl\n");
    const std::string inside = (project / "node_modules/dotenv/config.js").string();
    struct Case {
        std::string gitconfig;
        std::vector<std::pair<std::string, std::string>> variables;
        const char* command;
        bool silent;
    };
    const Case cases[] = {
        // git's diff-highlight, a Perl script, as the pager of git log.
        {"[pager]\n\tlog = diff-highlight | less\n", {{"PERL5OPT", "-Ilib"}}, "git log", false},
        {"[pager]\n\tlog = diff-highlight | less\n", {{"PERL5OPT", "-Ilib"}}, "git status", true},
        {"", {{"PERL5OPT", "-Ilib"}}, "git log", true},
        // A Node script as the pager, from the settings or the environment.
        {"[core]\n\tpager = git-split-diffs --color | less -RFX\n", {{"NODE_OPTIONS", "-r dotenv/config"}}, "git log",
         false},
        {"[core]\n\tpager = git-split-diffs --color | less -RFX\n", {{"NODE_OPTIONS", "--max-old-space-size=4096"}},
         "git log", true},
        {"[core]\n\tpager = split-quietly | less -RFX\n", {{"NODE_OPTIONS", "-r dotenv/config"}}, "git diff", false},
        {"", {{"GIT_PAGER", "git-split-diffs"}, {"NODE_V8_COVERAGE", "/tmp/coverage"}}, "git show", false},
        {"", {{"GIT_PAGER", "git-split-diffs"}, {"NODE_REDIRECT_WARNINGS", "/tmp/warnings"}}, "git log", false},
        {"", {{"GIT_PAGER", "git-split-diffs"}, {"NODE_PATH", "/usr/lib/node_modules"}}, "git log", true},
        // The user's own driver, a Node script, which git status runs.
        {"[filter \"fmt\"]\n\tclean = fmt-md %f\n", {{"NODE_OPTIONS", "-r dotenv/config"}}, "git status", false},
        // A program whose variables are not known reads this one's path.
        {"[core]\n\tpager = most\n", {{"NODE_OPTIONS", "--require " + inside}}, "git log", false},
        {"[core]\n\tpager = delta\n", {{"PROJECT_ROOT", inside}, {"DELTA_PAGER", "most"}}, "git log", false},
        // A variable delta reads itself, and the pager it starts.
        {"[core]\n\tpager = delta\n", {{"BAT_CACHE_PATH", inside}}, "git log", false},
        {"[core]\n\tpager = delta\n", {{"DELTA_PAGER", "node_modules/.bin/pager"}}, "git log", false},
        {"[core]\n\tpager = delta\n", {{"PROJECT_ROOT", inside}}, "git log", true},
        // diff-so-fancy's perl.
        {"[core]\n\tpager = diff-so-fancy | less\n", {{"PERL5LIB", inside}}, "git log", false},
        {"[core]\n\tpager = diff-so-fancy | less\n", {{"PROJECT_ROOT", inside}}, "git log", true},
        {"", {{"NODE_OPTIONS", "--require " + inside}}, "git log", true},
        // An interpreter found from wherever the pager runs.
        {"[core]\n\tpager = pager-here\n", {}, "git log", false},
        // gpg, which git starts to show signatures.
        {"", {{"PYTHONPATH", (project / "src").string()}}, "git log --show-signature", false},
        {"", {{"PYTHONPATH", (project / "src").string()}}, "git log", true},
    };
    for (const Case& row : cases) {
        writeTextFile(s.home() / ".gitconfig", row.gitconfig);
        AgentEnvironment environment = s.environment();
        environment["PATH"] = bin.string() + ":" + s.system();
        for (const auto& [name, value] : row.variables) environment[name] = value;
        EXPECT_EQ(s.silent(row.command, environment), row.silent) << row.gitconfig << row.command;
    }
}

// The helper passes the variables a family reads, of those judged by their
// name alone only the name; of any other, the pieces of its value that name
// paths, never a secret's.
TEST(GatingSurroundingsTest, HelperPassesTheJudgedVariables) {
    for (const char* name : {"PATH", "HOME", "LD_PRELOAD", "BASH_FUNC_git%%", "GIT_TRACE2_EVENT", "LESS", "LESSOPEN",
                             "RIPGREP_CONFIG_PATH", "NODE_OPTIONS", "XDG_CONFIG_HOME", "RUSTUP_TOOLCHAIN", "GIT_PAGER",
                             "PAGER", "GIT_CONFIG_NOSYSTEM"})
        EXPECT_EQ(passedValue(name, "v"), "v") << name;
    for (const char* name : {"GIT_DIR", "GIT_TOKEN", "LD_AUDIT", "GIT_ASKPASS", "GIT_SSL_CAINFO", "GIT_SSH_COMMAND", "PWD",
                             "SSH_AUTH_SOCK"})
        EXPECT_EQ(passedValue(name, "secret"), "") << name;
    for (const char* name : {"OPENAI_API_KEY", "AWS_SECRET_ACCESS_KEY", "GITHUB_TOKEN", "DEPLOY_KEY", "DB_PASSWORD"})
        EXPECT_EQ(passedValue(name, "wJalrXUtn/K7MDENG/bPxRfiCY"), std::nullopt) << name;
    // Any other whole, so that the service reads it as the program does:
    // as one path with its blanks, or a bare word naming a file.
    for (const char* value : {"/home/ada/My Projects/app/.ssl/openssl.cnf", "cnf", "rs=0:di=01;34:*.tar=01;31"})
        for (const char* name : {"OPENSSL_CONF", "LS_COLORS", "TERM", "MISE_SHELL"})
            EXPECT_EQ(passedValue(name, value), value) << name;
}

// B: what a read starts later (git's pager, gpg, a shim's interpreter, ls
// from fd, a decompressor from file) is found along the whole PATH, so
// every entry must be absolute and lie outside the work area.
TEST(GatingSurroundingsTest, EveryPathEntryIsJudged) {
    const Surroundings s;
    const fs::path project = s.project();
    writeProgram(project / "node_modules/.bin/bash");
    // A version manager's shim: a script whose interpreter the PATH finds.
    writeProgram(s.root() / "shims/python3", "#!/usr/bin/env bash\nexec pyenv exec python3 \"$@\"\n");
    const std::string shims = (s.root() / "shims").string();
    const std::string inside = (project / "node_modules/.bin").string();
    struct Case {
        std::string path;
        const char* command;
        bool silent;
    };
    const Case cases[] = {
        {shims + ":" + s.system(), "python3 --version", true},
        {shims + ":" + s.system() + ":" + inside, "python3 --version", false},
        {s.system() + ":" + inside, "git log --show-signature", false},
        {s.system() + ":" + inside, "fd -l x", false},
        {s.system() + ":" + inside, "file -z x.lz", false},
        {s.system() + ":", "git status", false},
        {s.system() + ":.", "ls", false},
        {s.system() + ":/proc/self/cwd/node_modules/.bin", "ls", false},
        {s.system() + ":/dev/fd/3", "ls", false},
        {s.system() + ":/proc/1/root/usr/bin", "ls", false},
        {s.system() + ":" + (s.root() / "missing").string(), "fd -l x", true},
    };
    for (const Case& row : cases) {
        AgentEnvironment environment = s.environment();
        environment["PATH"] = row.path;
        EXPECT_EQ(s.silent(row.command, environment), row.silent) << row.command << " with PATH=" << row.path;
    }
}

// B, as the card explains it: a read that asks only because the project's
// own environment is on the PATH (an activated ".venv", a Node project's
// ".bin") says so; one that runs the project's own program there (the
// command's, or the pager it starts) says that; one that would ask without
// it too says nothing.
TEST(GatingSurroundingsTest, AskingBecauseOfTheProjectsEnvironmentIsSaid) {
    const Surroundings s;
    const fs::path project = s.project();
    writeProgram(project / ".venv/bin/python3");
    writeProgram(project / ".venv/bin/git");
    writeProgram(project / "node_modules/.bin/eslint");
    // A dependency's "bin" named as the system's programs, a link into the dependency.
    writeProgram(project / "node_modules/lister/cli.js");
    fs::create_symlink("../lister/cli.js", project / "node_modules/.bin/ls");
    fs::create_symlink("../lister/cli.js", project / "node_modules/.bin/less");
    fs::create_directories(s.root() / "elsewhere/.venv/bin");
    const std::string venv = (project / ".venv/bin").string();
    const std::string node = (project / "node_modules/.bin").string();
    const std::string venvNote = "Asks because this project's .venv/bin is on PATH.";
    struct Case {
        const char* name;
        std::string path;
        AgentEnvironment more;
        std::string command;
        AgentKind agent;
        std::optional<std::string> note;
    };
    const Case cases[] = {
        {"a read under an activated environment", venv + ":" + s.system(), {}, "ls", AgentKind::cursor, venvNote},
        // The project's own program runs.
        {"its own python3, activation's variable and all", venv + ":" + s.system(),
         {{"VIRTUAL_ENV", (project / ".venv").string()}}, "python3 --version", AgentKind::antigravity,
         "Asks because this project's own .venv/bin/python3 runs."},
        {"its own git", venv + ":" + s.system(), {}, "git status", AgentKind::cursor,
         "Asks because this project's own .venv/bin/git runs."},
        {"a dependency's ls", node + ":" + s.system(), {}, "ls -la", AgentKind::cursor,
         "Asks because this project's own node_modules/.bin/ls runs."},
        {"a dependency's less, as git's pager", node + ":" + s.system(), {}, "git log", AgentKind::cursor,
         "Asks because this project's own node_modules/.bin/less runs."},
        {"a dependency's less, not started by git status", node + ":" + s.system(), {}, "git status",
         AgentKind::cursor, "Asks because this project's node_modules/.bin is on PATH."},
        {"written with a trailing slash", venv + "/:" + s.system(), {}, "ls", AgentKind::cursor, venvNote},
        {"both, in the PATH's order", node + ":" + s.system() + ":" + venv, {}, "git status", AgentKind::cursor,
         "Asks because this project's node_modules/.bin and .venv/bin are on PATH."},
        // Something else would make it ask as well.
        {"another environment activated", venv + ":" + s.system(),
         {{"VIRTUAL_ENV", (project / "tools/.venv").string()}}, "npm -v", AgentKind::cursor, std::nullopt},
        {"a library of the project preloaded", venv + ":" + s.system(), {{"LD_PRELOAD", (project / "x.so").string()}},
         "ls", AgentKind::cursor, std::nullopt},
        {"an empty entry too", venv + ":" + s.system() + ":", {}, "ls", AgentKind::cursor, std::nullopt},
        {"not a read", venv + ":" + s.system(), {}, "rm -rf build", AgentKind::cursor, std::nullopt},
        {"an agent that always asks", venv + ":" + s.system(), {}, "ls", AgentKind::claude, std::nullopt},
        // Not the project's environment.
        {"the project's bin", (project / "bin").string() + ":" + s.system(), {}, "ls", AgentKind::cursor, std::nullopt},
        {"an environment outside", (s.root() / "elsewhere/.venv/bin").string() + ":" + s.system(), {}, "ls",
         AgentKind::cursor, std::nullopt},
    };
    for (const Case& row : cases) {
        AgentEnvironment environment = s.environment();
        environment["PATH"] = row.path;
        environment.insert(row.more.begin(), row.more.end());
        EXPECT_EQ(GatingPolicy::defaults().judge(permissionEvent(row.agent, row.command), project.string(), environment)
                      .askedBecause,
                  row.note)
            << row.name;
    }
    // A clean environment, whose python3 is a link to the system's: Python's
    // activation also exports the prompt, "(.venv) " (3.12) or ".venv" (3.13).
    const Surroundings clean("clean");
    fs::create_directories(clean.project() / ".venv/bin");
    fs::create_symlink(fs::path(clean.system()) / "python3", clean.project() / ".venv/bin/python3");
    for (const char* prompt : {"(.venv) ", ".venv"}) {
        AgentEnvironment environment = clean.environment();
        environment["PATH"] = (clean.project() / ".venv/bin").string() + ":" + clean.system();
        environment["VIRTUAL_ENV"] = (clean.project() / ".venv").string();
        environment["VIRTUAL_ENV_PROMPT"] = prompt;
        EXPECT_EQ(GatingPolicy::defaults()
                      .judge(permissionEvent(AgentKind::cursor, "python3 --version"), clean.project().string(), environment)
                      .askedBecause,
                  venvNote)
            << prompt;
    }
}

// C: git (and less) read a relative XDG_CONFIG_HOME from the folder they run in.
TEST(GatingSurroundingsTest, RelativeConfigHomeIsDoubt) {
    const Surroundings s;
    writeTextFile(s.project() / "cfg/git/config", "[core]\n\tfsmonitor = ./x\n");
    for (const char* value : {"cfg", "./cfg", "../project/cfg"}) {
        AgentEnvironment environment = s.environment();
        environment["XDG_CONFIG_HOME"] = value;
        EXPECT_FALSE(s.silent("git status", environment)) << value;
    }
    AgentEnvironment unset = s.environment();
    unset["XDG_CONFIG_HOME"] = "";  // git and less read an empty one as unset
    EXPECT_TRUE(s.silent("git status", unset));
}

// D: the work area is every folder the editor has open and the outermost
// repository, not the nearest ".git".
TEST(GatingSurroundingsTest, WorkAreaIsEveryRootAndTheOutermostRepository) {
    const Surroundings s;
    const fs::path project = s.project();
    // An empty ".git" planted in a subfolder; a program the agent wrote above it.
    fs::create_directories(project / "sub/.git");
    writeProgram(project / "bin/ls");
    AgentEnvironment planted = s.environment();
    planted["PATH"] = (project / "bin").string() + ":" + s.system();
    EXPECT_FALSE(s.silent("ls", planted, project / "sub"));

    // A workspace without git.
    const fs::path plain = s.root() / "plain";
    writeProgram(plain / "tools/cat");
    fs::create_directories(plain / "src");
    AgentEnvironment tools = s.environment();
    tools["PATH"] = (plain / "tools").string() + ":" + s.system();
    EXPECT_FALSE(s.silent("cat x", tools, plain / "src", {plain.string()}));
    EXPECT_TRUE(s.silent("cat x", s.environment(), plain / "src", {plain.string()}));

    // Two roots: the second one's virtual environment is the agent's too.
    const fs::path second = s.root() / "second";
    writeProgram(second / ".venv/bin/git");
    AgentEnvironment venv = s.environment();
    venv["PATH"] = (second / ".venv/bin").string() + ":" + s.system();
    EXPECT_FALSE(s.silent("git status", venv, project, {project.string(), second.string()}));
    EXPECT_TRUE(s.silent("git status", venv, project, {project.string()}));
    // A relative root names nothing for sure and is passed over.
    EXPECT_TRUE(s.silent("git status", s.environment(), project, {"second", project.string()}));
}

// E: the reads agents send all day, under configurations people really keep,
// with a PATH of shims and their own folders, and the environment an editor
// gives its terminal: all silent. The user's own set-up is trusted; each row
// is one that people keep, in a Git LFS repository whose configuration names
// a file of revisions for blame.
TEST(GatingSurroundingsTest, EverydayReadsStaySilentUnderRealConfigurations) {
    const Surroundings s;
    const fs::path project = s.project();
    writeTextFile(project / "README.md", "x\n");
    writeTextFile(project / "src/main.ts", "x\n");
    writeTextFile(project / ".gitattributes", "*.psd filter=lfs diff=lfs merge=lfs -text\n");
    writeTextFile(project / ".git-blame-ignore-revs", "# formatting\n");
    git(project, {"add", "."});
    git(project, {"commit", "-q", "-m", "files"});
    git(project, {"config", "blame.ignoreRevsFile", ".git-blame-ignore-revs"});
    const fs::path home = s.home();
    for (const char* folder : {".pyenv/shims", ".local/bin", ".cargo/bin", ".nvm/versions/node/v20.11.0/bin"})
        fs::create_directories(home / folder);
    writeProgram(home / ".pyenv/shims/python3", "#!/usr/bin/env bash\nexec pyenv exec python3 \"$@\"\n");
    const std::string path = (home / ".pyenv/shims").string() + ":" + (home / ".local/bin").string() + ":" +
                             (home / ".cargo/bin").string() + ":" + (home / ".nvm/versions/node/v20.11.0/bin").string() +
                             ":" + s.system() + ":/usr/local/bin:/usr/bin:/bin:/snap/bin";
    const std::string lfs = "[filter \"lfs\"]\n\tclean = git-lfs clean -- %f\n\tsmudge = git-lfs smudge -- %f\n"
                            "\tprocess = git-lfs filter-process\n\trequired = true\n";

    struct Setup {
        const char* name;
        std::string gitconfig;
        std::vector<std::pair<std::string, std::string>> variables;
        std::vector<std::string> commands = {};  // the reads below when empty
        std::vector<std::pair<std::string, std::string>> files = {};  // the shell's, under the home folder
    };
    // A direnv user's exports of the project's own paths: the reads that run
    // only programs whose variables are known, none of which reads them.
    const std::vector<std::string> knownReads{"ls", "ls -la", "git status", "git diff", "git log --oneline -10",
                                              "cat README.md", "wc -l README.md", "head -n 50 src/main.ts"};
    // The same exports under a pager of the user's, which git's paging reads start.
    const std::vector<std::string> pagedReads{"git log --oneline -3", "git diff", "git show --stat", "git status"};
    const std::string delta = "[core]\n\tpager = delta\n[interactive]\n\tdiffFilter = delta --color-only\n";
    const std::string diffSoFancy = "[core]\n\tpager = diff-so-fancy | less --tabs=4 -RF\n";
    writeProgram(home / ".local/bin/delta");
    writeProgram(home / ".local/bin/bat");
    writeProgram(home / ".local/bin/diff-so-fancy", "#!/usr/bin/env perl\n");
    writeProgram(home / ".local/bin/diff-highlight", "#!/usr/bin/perl\n");
    const std::vector<Setup> setups{
        {"aliases and display",
         "[user]\n\tname = Ada\n\temail = ada@example.com\n[alias]\n\tst = status -sb\n\tco = checkout\n"
         "\tlg = log --graph --oneline --decorate\n\tamend = !git commit --amend --no-edit\n"
         "[diff]\n\tcolorMoved = zebra\n\talgorithm = histogram\n[log]\n\tdate = relative\n[status]\n\tshort = true\n"
         "\tshowUntrackedFiles = all\n[color]\n\tui = auto\n[column]\n\tui = auto\n[branch]\n\tsort = -committerdate\n",
         {}},
        {"signing", "[user]\n\tname = Ada\n\temail = ada@example.com\n\tsigningkey = 3AA5C34371567BD2\n"
                    "[commit]\n\tgpgsign = true\n[tag]\n\tgpgsign = true\n[gpg]\n\tformat = openpgp\n", {}},
        {"rewritten urls", "[user]\n\tname = Ada\n[url \"git@github.com:\"]\n\tinsteadOf = https://github.com/\n"
                           "[url \"ssh://git@gitlab.example.com/\"]\n\tpushInsteadOf = https://gitlab.example.com/\n"
                           "[init]\n\tdefaultBranch = main\n[pull]\n\trebase = true\n[push]\n\tautoSetupRemote = true\n"
                           "[fetch]\n\tprune = true\n[rebase]\n\tautosquash = true\n", {}},
        {"tools and lfs", "[core]\n\teditor = nvim\n\texcludesfile = ~/.gitignore_global\n[merge]\n\ttool = vimdiff\n"
                          "\tconflictstyle = zdiff3\n[diff]\n\ttool = vimdiff\n[difftool]\n\tprompt = false\n" + lfs +
                          "[credential]\n\thelper = store\n[maintenance]\n\trepo = /home/ada/src/big\n"
                          "[help]\n\tautocorrect = 10\n", {}},
        {"git lfs install", lfs, {}},
        {"delta", "[core]\n\tpager = delta\n[interactive]\n\tdiffFilter = delta --color-only\n[delta]\n"
                  "\tnavigate = true\n\tside-by-side = true\n\tline-numbers = true\n[merge]\n\tconflictstyle = zdiff3\n", {}},
        {"SSH signing", "[user]\n\tsigningkey = ~/.ssh/id_ed25519.pub\n[gpg]\n\tformat = ssh\n[gpg \"ssh\"]\n"
                        "\tprogram = /opt/1Password/op-ssh-sign\n\tallowedSignersFile = ~/.ssh/allowed_signers\n"
                        "[commit]\n\tgpgsign = true\n", {}},
        {"gpg2", "[gpg]\n\tprogram = gpg2\n[commit]\n\tgpgsign = true\n", {}},
        {"an editor's diff and merge tools",
         "[diff]\n\ttool = vscode\n[difftool \"vscode\"]\n\tcmd = code --wait --diff $LOCAL $REMOTE\n"
         "[merge]\n\ttool = vscode\n[mergetool \"vscode\"]\n\tcmd = code --wait $MERGED\n", {}},
        {"no pager for branch", "[pager]\n\tbranch = false\n", {}},
        {"a larger post buffer", "[http]\n\tpostBuffer = 524288000\n", {}},
        {"a commit template", "[commit]\n\ttemplate = ~/.gitmessage\n", {}},
        {"submodules recursed", "[submodule]\n\trecurse = true\n", {}},
        {"credentials by path", "[credential \"https://dev.azure.com\"]\n\tuseHttpPath = true\n", {}},
        {"mise activated", "", {{"MISE_SHELL", "bash"}, {"__MISE_SESSION", "eyJkaXIiOiIvaG9tZS9hZGEifQ"}}},
        {"a second SSH key", "", {{"GIT_SSH_COMMAND", "ssh -i ~/.ssh/id_work -o IdentitiesOnly=yes"}}},
        {"Prezto's less", "", {{"LESS", "-g -i -M -R -S -w -X -z-4"}}},
        {"diff-so-fancy", "[core]\n\tpager = diff-so-fancy | less --tabs=4 -RF\n[interactive]\n"
                          "\tdiffFilter = diff-so-fancy --patch\n", {}},
        {"git's diff-highlight", "[pager]\n\tlog = diff-highlight | less\n\tshow = diff-highlight | less\n", {}},
        {"less with options set back", "[core]\n\tpager = less -+F -+X -R\n", {}},
        {"the Arch wiki's colours for less", "", {{"LESS", "-R --use-color -Dd+r$Du+b$"}}},
        {"the work area trusted and maintained",
         "[safe]\n\tdirectory = " + project.string() + "\n[maintenance]\n\trepo = " + project.string() + "\n", {}},
        {"an editor started from a direnv shell", "",
         {{"DIRENV_FILE", (project / ".envrc").string()}, {"DIRENV_DIR", "-" + project.string()},
          {"DIRENV_WATCHES", "eJyszkFqwzAQBdC7zFoLy7Vl"}}},
        {"Fedora's which", "",
         {{"BASH_FUNC_which%%", "() {  ( alias;\n eval ${which_declare} ) | /usr/bin/which --tty-only --read-alias "
                                "--read-functions --show-tilde --show-dot \"$@\"\n}"}}},
        {"direnv: the project's root", "", {{"PROJECT_ROOT", project.string()}}, knownReads},
        {"direnv: its sources", "", {{"PYTHONPATH", (project / "src").string()}}, knownReads},
        {"direnv: its database", "", {{"DATABASE_URL", "sqlite:///" + (project / "dev.db").string()}}, knownReads},
        {"direnv: its cluster", "", {{"KUBECONFIG", (project / ".kube/config").string()}}, knownReads},
        {"direnv: the folder itself", "", {{"PYTHONPATH", "."}}, knownReads},
        {"direnv: its compose file", "", {{"COMPOSE_FILE", "docker-compose.yml"}}, knownReads},
        {"Jest's ES modules", "", {{"NODE_OPTIONS", "--experimental-vm-modules"}}},
        {"delta: the project's root", delta, {{"PROJECT_ROOT", project.string()}}, pagedReads},
        {"delta: its sources", delta, {{"PYTHONPATH", (project / "src").string()}}, pagedReads},
        {"delta: its database", delta, {{"DATABASE_URL", "sqlite:///" + (project / "dev.db").string()}}, pagedReads},
        {"delta paging with less's options", delta,
         {{"PROJECT_ROOT", project.string()}, {"DELTA_PAGER", "less -R"}}, pagedReads},
        {"diff-so-fancy: the project's root", diffSoFancy, {{"PROJECT_ROOT", project.string()}}, pagedReads},
        {"diff-highlight: its sources", "[pager]\n\tlog = diff-highlight | less\n",
         {{"PYTHONPATH", (project / "src").string()}}, pagedReads},
        {"bat as git's pager: its database", "[core]\n\tpager = bat --plain\n",
         {{"DATABASE_URL", "sqlite:///" + (project / "dev.db").string()}}, pagedReads},
        {"powerlevel10k", "", {{"SHELL", "/usr/bin/zsh"}}, {}, powerlevel10k()},
        {"tools' completions", "", {{"SHELL", "/bin/bash"}}, {}, {{".bashrc", kCompletions}}},
        {"zsh's XDG layout", "", {{"SHELL", "/usr/bin/zsh"}}, {},
         {{".zshenv", "export XDG_CONFIG_HOME=\"$HOME/.config\"\nexport ZDOTDIR=\"$XDG_CONFIG_HOME/zsh\"\n"},
          {".config/zsh/.zshrc", "HISTFILE=\"$ZDOTDIR/.zsh_history\"\nsource \"$ZDOTDIR/aliases.zsh\"\n"},
          {".config/zsh/aliases.zsh", "alias ll='ls -alF'\nalias grep='grep --color=auto'\n"}}},
    };
    writeTextFile(project / "dev.db", "");
    writeTextFile(project / ".kube/config", "");
    writeTextFile(project / "docker-compose.yml", "");
    AgentEnvironment base = environmentWith(home, path);
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"TERM", "xterm-256color"}, {"LANG", "en_US.UTF-8"}, {"LESSOPEN", "| /usr/bin/lesspipe %s"},
             {"LESSCLOSE", "/usr/bin/lesspipe %s %s"}, {"LESS", "-R"}, {"EDITOR", "nvim"},
             {"GIT_ASKPASS", "/usr/share/cursor/resources/app/extensions/git/dist/askpass.sh"},
             {"GIT_SSL_CAINFO", "/etc/ssl/certs/ca-certificates.crt"},
             {"XDG_CONFIG_HOME", (home / ".config").string()}, {"PYENV_ROOT", (home / ".pyenv").string()},
             {"NVM_DIR", (home / ".nvm").string()}, {"BASH_FUNC_module%%", "() {  eval x\n}"},
             {"NODE_OPTIONS", "--max-old-space-size=8192"}, {"VIRTUAL_ENV_DISABLE_PROMPT", "1"},
             {"PWD", project.string()}, {"OLDPWD", (project / "src").string()},
             {"SESSION_MANAGER", "local/ada:@/tmp/.ICE-unix/1820,unix/ada:/tmp/.ICE-unix/1820"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}, {"SSH_AUTH_SOCK", "/run/user/1000/ssh"},
             {"VSCODE_GIT_ASKPASS_MAIN", "/usr/share/cursor/resources/app/extensions/git/dist/askpass-main.js"}})
        base[name] = value;

    for (const Setup& setup : setups) {
        writeTextFile(home / ".gitconfig", setup.gitconfig);
        for (const auto& [file, text] : setup.files) writeTextFile(home / file, text);
        AgentEnvironment environment = base;
        for (const auto& [name, value] : setup.variables) environment[name] = value;
        const std::vector<std::string> everyRead{
            "ls", "ls -la", "ls *.md", "ls src/*.ts", "pwd", "cat README.md", "head -n 50 src/main.ts", "wc -l src/*",
            "git status", "git status --short", "git diff", "git diff --stat", "git log --oneline -10",
            "git log -p -1", "git show HEAD", "git branch -a", "git rev-parse HEAD", "git remote -v",
            "git ls-files", "grep -rn x --include=*.md .", "grep -rn TODO src", "rg -n TODO src", "fd -e ts",
            "tree -L 2", "du -sh .", "df -h", "file README.md", "which node", "which git", "node -v", "npm -v",
            "python3 --version", "cargo --version", "git --no-pager diff", "git --no-pager log --oneline -n 10",
            "git -P diff --stat"};
        for (const std::string& command : setup.commands.empty() ? everyRead : setup.commands) {
            for (const fs::path& where : {project, project / "src"})
                EXPECT_TRUE(s.silent(command, environment, where, {project.string()}))
                    << command << " in " << where << " with " << setup.name;
        }
        for (const auto& [file, text] : setup.files) fs::remove(home / file);
    }
}

// A home folder kept in git (dotfiles, "git init ~") is the user's: the
// work area below it is the project, and ~/.local/bin on the PATH stays
// outside it.
TEST(GatingSurroundingsTest, AHomeKeptInGitIsNotTheWorkArea) {
    const Surroundings s;
    const fs::path home = s.root() / "ada";
    initRepository(home);
    const fs::path project = home / "src/app";
    initRepository(project);
    fs::create_directories(home / "notes");
    writeProgram(home / ".local/bin/ls");
    writeProgram(project / "bin/cat");
    const AgentEnvironment environment =
        environmentWith(home, (home / ".local/bin").string() + ":" + s.system());
    for (const char* command : {"ls", "git status", "git log --oneline -10"}) {
        EXPECT_TRUE(s.silent(command, environment, project, {project.string()})) << command;
        EXPECT_TRUE(s.silent(command, environment, project / "bin")) << command;
        EXPECT_TRUE(s.silent(command, environment, home / "notes")) << command;
    }
    // The project's own programs are still the agent's; the home itself, when
    // the agent works there, is the work area.
    AgentEnvironment projectBin = environment;
    projectBin["PATH"] = (project / "bin").string() + ":" + s.system();
    EXPECT_FALSE(s.silent("cat x", projectBin, project / "bin"));
    EXPECT_FALSE(s.silent("ls", environment, home));
}

}  // namespace
}  // namespace quillaro
