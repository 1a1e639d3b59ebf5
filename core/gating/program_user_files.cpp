#include "core/gating/program_user_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/gating/environment_risk.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// How a file's text is judged once it lies outside the area.
enum class Format {
    folder,           // not read: what lies in it is the program's
    lesskey,          // less's key file: the variables of its "#env" section
    compiledLesskey,  // the old binary form: not followed
    batConfig,        // one option a line, "--pager" among them
    text,             // anything else: by the paths it names
};

struct UserFile {
    fs::path path;
    Format format;
};

// The per-user files, and folders of them, that `programs` or what they start read.
std::vector<UserFile> userFiles(const std::vector<std::string>& programs, const AgentEnvironment& environment,
                                const fs::path& home) {
    const fs::path configHome = configHomeOf(environment, home);
    std::vector<UserFile> files;
    // Without XDG_CONFIG_HOME some places are one.
    auto add = [&](const fs::path& path, Format format) {
        if (std::none_of(files.begin(), files.end(), [&](const UserFile& file) { return file.path == path; }))
            files.push_back({path, format});
    };
    // git's pager, and man's.
    if (listHoldsAny("git less man", programs)) {
        for (const fs::path& file : {configHome / "lesskey", home / ".config/lesskey", home / ".lesskey"})
            add(file, Format::lesskey);
        for (const fs::path& file : {configHome / "less", home / ".config/less", home / ".less"})
            add(file, Format::compiledLesskey);
    }
    if (listHoldsAny("git bat batcat", programs)) {
        const auto given = environmentValue(environment, "BAT_CONFIG_PATH");
        add(given && !given->empty() ? fs::path(*given) : configHome / "bat/config", Format::batConfig);
    }
    // gpg checks signatures for git.
    if (listHoldsAny("git gpg gpg2", programs)) {
        const auto given = environmentValue(environment, "GNUPGHOME");
        const fs::path gnupg = given && !given->empty() ? fs::path(*given) : home / ".gnupg";
        add(gnupg, Format::folder);
        for (const char* name : {"gpg.conf", "common.conf", "gpg-agent.conf", "dirmngr.conf", "scdaemon.conf"})
            add(gnupg / name, Format::text);
    }
    // The shell the terminal starts for every command reads its start-up files.
    if (shellName(environment) == "fish") {
        add(configHome / "fish", Format::folder);
        add(configHome / "fish/conf.d", Format::folder);
    }
    for (const fs::path& file : shellStartupFiles(environment, home)) add(file, Format::text);
    return files;
}

// Where each file lies: inside the area (itself, or the folder it is in,
// where the agent could make it, or under "/proc" or "/dev/fd"), missing,
// or outside. The files and the paths their texts name share a few
// folders, each resolved once: a file that is no link lies where its folder
// leads, and a missing folder holds nothing.
class FilePlaces {
public:
    enum class Place { inside, missing, outside };

    explicit FilePlaces(const WorkArea& area) : area_(area) {}

    Place of(const fs::path& path) {
        if (!path.is_absolute()) return Place::inside;
        const fs::path file = path.lexically_normal();
        if (isInside(file, "/proc") || isInside(file, "/dev/fd")) return Place::inside;
        const Folder folder = folderOf(file.parent_path());
        if (folder.inside) return Place::inside;
        if (!folder.present) return Place::missing;
        struct stat st{};
        if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? Place::missing : Place::inside;
        return S_ISLNK(st.st_mode) && area_.mayLeadInside(file.string()) ? Place::inside : Place::outside;
    }

private:
    struct Folder {
        fs::path path;
        fs::path resolved;
        bool inside;
        bool present;
    };

    // Resolved from the root down, a step at a time: only a link costs more
    // than one look, and a missing folder's steps below it cost none.
    Folder folderOf(const fs::path& path) {
        for (const Folder& folder : folders_)
            if (folder.path == path) return folder;
        Folder folder{path, path, false, true};
        if (path != path.root_path()) {
            const Folder parent = folderOf(path.parent_path());
            folder.resolved = parent.resolved / path.filename();
            struct stat st{};
            if (!parent.present || ::lstat(path.c_str(), &st) != 0) {
                folder.present = false;
                folder.inside = parent.inside || (parent.present && errno != ENOENT && errno != ENOTDIR);
            } else if (S_ISLNK(st.st_mode)) {
                std::error_code error;
                folder.resolved = fs::weakly_canonical(path, error);
                folder.present = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
                folder.inside = bool(error);
            } else {
                folder.present = S_ISDIR(st.st_mode);
            }
        }
        folder.inside = folder.inside || area_.holds(path) || area_.holds(folder.resolved) ||
                        isInside(folder.resolved, "/proc") || isInside(folder.resolved, "/dev/fd");
        folders_.push_back(folder);
        return folder;
    }

    const WorkArea& area_;
    std::vector<Folder> folders_;
};

// A word's path as the shell or program expands it: "~/", "$HOME", "${VAR}"
// from the agent's environment. Empty when the word names no absolute path
// or names it through a variable the environment does not hold.
std::string expandedPath(std::string_view word, const AgentEnvironment& environment, const fs::path& home) {
    if (word == "~" || word.starts_with("~/")) return home.string() + std::string(word.substr(1));
    if (!word.starts_with('$')) return word.starts_with('/') ? std::string(word) : std::string();
    const bool braced = word.starts_with("${");
    size_t end = braced ? 2 : 1;
    while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_')) ++end;
    const std::string name(word.substr(braced ? 2 : 1, end - (braced ? 2 : 1)));
    if (braced && (end == word.size() || word[end] != '}')) return {};
    const auto value = name == "HOME" ? std::optional(home.string()) : environmentValue(environment, name);
    if (!value) return {};
    std::string path = *value + std::string(word.substr(end + (braced ? 1 : 0)));
    return path.starts_with('/') ? path : std::string();
}

// Whether a text names a path that leads into the area.
bool namesPathInside(std::string_view text, FilePlaces& places, const AgentEnvironment& environment,
                     const fs::path& home) {
    return !everyPiece(text, " \t\r\n'\"=:;()|&<>`,", [&](std::string_view word) {
        const std::string path = expandedPath(word, environment, home);
        return path.empty() || places.of(path) != FilePlaces::Place::inside;
    });
}

// The variables less takes from a key file's "#env" section, "NAME=value"
// a line; absent for what this reading does not follow: a line without
// "=", an expansion, a section kept for some versions of less.
std::optional<AgentEnvironment> lesskeyVariables(std::string_view text) {
    AgentEnvironment variables;
    bool inEnv = false;
    bool readable = true;
    everyPiece(text, "\n", [&](std::string_view line) {
        line = trimmed(line);
        if (line == "#stop") return false;
        if (line.starts_with("#version")) return readable = false;
        if (line == "#env" || line == "#command" || line == "#line-edit") {
            inEnv = line == "#env";
            return true;
        }
        if (!inEnv || line.empty() || line.starts_with('#')) return true;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.find('$') != std::string_view::npos) return readable = false;
        std::string_view name = trimmed(line.substr(0, equals));
        if (name.ends_with('+')) name = trimmed(name.substr(0, name.size() - 1));  // "+=" adds to the value
        variables[std::string(name)] += std::string(trimmed(line.substr(equals + 1)));
        return true;
    });
    if (!readable) return std::nullopt;
    return variables;
}

// bat's "--pager" is a command it runs; its other options by the paths they name.
bool batConfigMayLeadInside(std::string_view text, const WorkArea& area, FilePlaces& places,
                            const AgentEnvironment& environment, const fs::path& home) {
    return !everyPiece(text, "\n", [&](std::string_view line) {
        line = trimmed(line);
        if (line.empty() || line.starts_with('#')) return true;
        if (line.starts_with("--pager")) {
            std::string_view pager = trimmed(line.substr(std::min(line.find_first_of("= \t"), line.size())));
            if (pager.starts_with('=')) pager = trimmed(pager.substr(1));
            if (pager.size() >= 2 && (pager.front() == '"' || pager.front() == '\'') && pager.back() == pager.front())
                pager = pager.substr(1, pager.size() - 2);
            return pagerOnlyShows(pager, area, [&](std::string_view name) -> std::optional<std::string> {
                if (name == "HOME") return home.string();
                return knownValue(environment, name);
            });
        }
        return !namesPathInside(line, places, environment, home);
    });
}

// Whether a file's text leads into the area; `file` lies outside.
bool textMayLeadInside(const UserFile& file, const WorkArea& area, FilePlaces& places,
                       const AgentEnvironment& environment, const fs::path& home, FileReads& reads) {
    if (file.format == Format::folder) return false;
    const auto& text = reads.text(file.path);
    if (!text) return text.error().code != ENOENT;
    switch (file.format) {
        case Format::compiledLesskey: return true;
        case Format::batConfig: return batConfigMayLeadInside(*text, area, places, environment, home);
        case Format::lesskey: {
            auto variables = lesskeyVariables(*text);
            if (!variables) return true;
            variables->try_emplace("HOME", home.string());
            // Judged as the variables of git's pager.
            return environmentMayRunProgram(*variables, {"git", "less"}, area);
        }
        default: return namesPathInside(*text, places, environment, home);
    }
}

}  // namespace

fs::path configHomeOf(const AgentEnvironment& environment, const fs::path& home) {
    const auto configured = environmentValue(environment, "XDG_CONFIG_HOME");
    return configured && !configured->empty() ? fs::path(*configured) : home / ".config";
}

std::string shellName(const AgentEnvironment& environment) {
    const std::string shell(environmentValue(environment, "SHELL").value_or(""));
    return shell.substr(shell.rfind('/') + 1);
}

std::vector<fs::path> shellStartupFiles(const AgentEnvironment& environment, const fs::path& home) {
    std::vector<fs::path> files;
    const std::string shell = shellName(environment);
    if (shell == "bash") {
        for (const char* name : {".bashrc", ".bash_profile", ".bash_login", ".profile", ".bash_logout"})
            files.push_back(home / name);
    } else if (shell == "zsh") {
        const auto given = environmentValue(environment, "ZDOTDIR");
        const fs::path dotdir = given && !given->empty() ? fs::path(*given) : home;
        for (const char* name : {".zshenv", ".zprofile", ".zshrc", ".zlogin", ".zlogout"}) files.push_back(dotdir / name);
    } else if (shell == "fish") {
        const fs::path fish = configHomeOf(environment, home) / "fish";
        files.push_back(fish / "config.fish");
        // fish sources every file of conf.d, each of which stow may link alone.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(fish / "conf.d", error))
            files.push_back(entry.path());
    } else if (!shell.empty()) {
        files.push_back(home / ".profile");
    }
    return files;
}

bool userFilesMayRunProgram(const std::vector<std::string>& programs, const AgentEnvironment& environment,
                            const WorkArea& area, FileReads& reads) {
    // Without a home folder the files' paths are relative: doubt, where there are any.
    const fs::path home(environmentValue(environment, "HOME").value_or(""));
    FilePlaces places(area);
    for (const UserFile& file : userFiles(programs, environment, home.is_absolute() ? home : fs::path())) {
        const FilePlaces::Place place = places.of(file.path);
        if (place == FilePlaces::Place::inside) return true;
        if (place == FilePlaces::Place::outside && textMayLeadInside(file, area, places, environment, home, reads)) return true;
    }
    return false;
}

}  // namespace quillaro
