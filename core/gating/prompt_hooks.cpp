/*
 * Works out the environment a terminal would have once the prompt hooks of mise and direnv have
 * run, by reading their files instead of running them. environmentAfterHooks works on a copy:
 * mise's "[env]" tables are applied first, then the nearest ".envrc" is interpreted on top of the
 * result. Helpers change that copy in place and return false at the first form they cannot follow;
 * the whole answer is then absent, so a half-changed copy does not get out. A file that does not
 * exist mostly counts as no change, while one that fails to read in another way is doubt.
 */
#include "core/gating/prompt_hooks.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/shell_words.h"
#include "core/base/text.h"
#include "core/gating/shim_versions.h"
#include "core/gating/startup_variables.h"
#include "core/gating/value_paths.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// How deep one ".envrc" may source others.
constexpr int kMaxDepth = 8;

// Puts `folder` before the entries of the list variable `name`.
void prepend(AgentEnvironment& environment, const std::string& name, const fs::path& folder) {
    // An empty list gets no ":" after the folder, as a trailing empty entry in PATH would mean the
    // working folder.
    const std::string before = environmentValue(environment, name).value_or("");
    environment[name] = before.empty() ? folder.string() : folder.string() + ":" + before;
}

// An ".envrc" run as direnv's standard library runs it, statement by
// statement, on the terminal's environment. Any statement it does not
// know could change anything, and is doubt.
class Envrc {
public:
    Envrc(AgentEnvironment& environment, FileReads& reads) : environment_(environment), reads_(reads) {}

    // False on doubt.
    bool run(const fs::path& file, int depth) {
        const auto& text = reads_.text(file);
        // The first file has depth 0, so depths up to 8 are read. Files that source each other in
        // a circle end here as doubt instead of recursing without end.
        if (!text || depth > kMaxDepth) return false;
        const ShellScript script = readShellScript(*text);
        // A script the reader could not take in whole is refused before its first statement
        // changes anything.
        if (!script.complete || script.cutShort) return false;
        // A sourced file has its own base folder, and the outer one must come back afterwards:
        // once "/w/.envrc" has sourced "/w/sub/.envrc", its next relative path starts from "/w"
        // again.
        const fs::path outer = folder_;
        folder_ = file.parent_path();
        // Order matters, since each statement sees what the earlier ones set; all_of stops at the
        // first doubtful one.
        const bool read = std::all_of(script.commands.begin(), script.commands.end(),
                                      [&](const ShellCommand& command) { return statement(command, depth); });
        folder_ = outer;
        return read;
    }

private:
    // A word expanded as the shell does, to one value; direnv runs the file
    // in its own folder.
    std::optional<std::string> value(const ShellWord& word) const {
        // Built anew for each word, so that it starts from the variables as earlier statements
        // left them. PWD is then set to the file's folder, because the terminal's own may name
        // another.
        StartupVariables variables(environment_, false);
        variables.assign({ShellWord{"PWD=" + folder_.string(), false, false, {}}});
        const StartupExpansion expanded = variables.expand(word);
        // A word that may stand for several values, or for none, has no single value to assign or
        // to use as a path, so it is doubt.
        if (expanded.kind != StartupExpansion::Kind::known || expanded.values.size() != 1) return std::nullopt;
        return expanded.values.front();
    }

    std::optional<fs::path> pathOf(const ShellWord& word) const {
        const auto path = value(word);
        if (!path) return std::nullopt;
        // Relative words start from the file's folder: "../bin" in "/w/sub" gives "/w/bin". The
        // steps are resolved by spelling, without following links.
        return (fs::path(*path).is_absolute() ? fs::path(*path) : folder_ / *path).lexically_normal();
    }

    // "PATH_add DIR…" and its kin: the folders, first first.
    bool added(const std::string& name, const std::vector<ShellWord>& words, size_t from) {
        // Goes from the last word to the first because each folder is put in front: "PATH_add a b"
        // in "/w" with PATH "/usr/bin" adds b, then a, and ends as "/w/a:/w/b:/usr/bin". The
        // decrement inside the test keeps the unsigned index from wrapping.
        for (size_t i = words.size(); i-- > from;) {
            const auto path = pathOf(words[i]);
            if (!path) return false;
            prepend(environment_, name, *path);
        }
        // Without a folder to add, the statement is doubt.
        return words.size() > from;
    }

    bool statement(const ShellCommand& command, int depth) {
        const std::vector<ShellWord>& words = command.words;
        // An empty command passes, but one with a redirection is doubt whatever its name, even a
        // harmless "echo", since it may write a file.
        if (words.empty() || !command.redirections.empty()) return words.empty() && command.redirections.empty();
        const std::string& name = words[0].text;
        if (name == "export" || isAssignment(name)) return assignments(words, name == "export" ? 1 : 0);
        if (name == "unset") {
            for (size_t i = 1; i < words.size(); ++i) environment_.erase(words[i].text);
            return true;
        }
        if (name == "PATH_add" || name == "MANPATH_add") return added(name == "PATH_add" ? "PATH" : "MANPATH", words, 1);
        if (name == "path_add" && words.size() > 2) return added(words[1].text, words, 2);
        if ((name == "source_env" || name == "source_env_if_exists") && words.size() == 2) {
            auto file = pathOf(words[1]);
            std::error_code error;
            // A folder stands for the ".envrc" in it. With the error code, a path that cannot be
            // examined counts as no folder instead of throwing, and is then read as a file.
            if (file && fs::is_directory(*file, error)) *file /= ".envrc";
            return file && sourced(*file, depth);
        }
        if (name == "source_up" || name == "source_up_if_exists") {
            const auto file = words.size() > 1 ? value(words[1]) : std::optional<std::string>(".envrc");
            if (!file || words.size() > 2) return false;
            // Steps up before looking, so the file's own folder is skipped and the root is still
            // tried: from "/w/a" it looks in "/w", then "/". The first file that is there ends the
            // search, even an unreadable one, which run then reports as doubt.
            for (fs::path dir = folder_; dir != dir.root_path();) {
                dir = dir.parent_path();
                if (const auto& text = reads_.text(dir / *file); text || text.error().code != ENOENT)
                    return run(dir / *file, depth + 1);
            }
            return true;
        }
        if ((name == "dotenv" || name == "dotenv_if_exists") && words.size() <= 2) {
            const auto file = words.size() > 1 ? pathOf(words[1]) : std::optional<fs::path>(folder_ / ".env");
            return file && dotenv(*file);
        }
        // Statements that change nothing of the environment.
        static constexpr std::string_view kHarmless[] = {"watch_file", "watch_dir", "strict_env", "unstrict_env",
                                                         "log_status", "log_error", "echo",      ":"};
        // Any name not handled above or listed here is doubt, so a new direnv command needs its
        // own case before it is accepted.
        return std::find(std::begin(kHarmless), std::end(kHarmless), name) != std::end(kHarmless);
    }

    // "export NAME=VALUE…" or assignments alone.
    bool assignments(const std::vector<ShellWord>& words, size_t from) {
        for (size_t i = from; i < words.size(); ++i) {
            const ShellWord& word = words[i];
            if (!isAssignment(word.text)) {
                // "export NAME" exports what is there.
                if (from == 0 || !isAssignment(word.text + "=")) return false;
                continue;
            }
            const size_t equals = word.text.find('=');
            // "NAME+=VALUE" appends to the old value, which the plain store below would replace.
            if (word.text[equals - 1] == '+') return false;
            const auto assigned = value(ShellWord{word.text.substr(equals + 1), word.hasPattern, word.expands, word.scripts});
            if (!assigned) return false;
            environment_[word.text.substr(0, equals)] = *assigned;
        }
        return true;
    }

    // A missing file changes nothing; direnv says why and goes on.
    bool sourced(const fs::path& file, int depth) {
        // Only absence is forgiven here; a file that is there but cannot be read goes on to run,
        // which returns false.
        const auto& text = reads_.text(file);
        if (!text && text.error().code == ENOENT) return true;
        return run(file, depth + 1);
    }

    // A ".env" file: "NAME=VALUE" lines, quoted or not; one that expands is not read.
    bool dotenv(const fs::path& file) {
        const auto& text = reads_.text(file);
        if (!text) return text.error().code == ENOENT;
        // Lines apply in order, so a later one overrides an earlier one with the same name. The
        // first line that is not understood ends the reading as doubt.
        return everyPiece(*text, "\n", [&](std::string_view line) {
            line = trimmed(line);
            if (line.empty() || line.starts_with('#')) return true;
            if (line.starts_with("export ")) line = trimmed(line.substr(7));
            const size_t equals = line.find('=');
            if (equals == std::string_view::npos || !isAssignment(line.substr(0, equals + 1))) return false;
            std::string_view assigned = trimmed(line.substr(equals + 1));
            // Takes off one matching pair of quotes: "b c" in quotes becomes b c. A lone quote is
            // too short to be a pair and is refused by the next check.
            if (assigned.size() >= 2 && (assigned.front() == '"' || assigned.front() == '\'') &&
                assigned.back() == assigned.front())
                assigned = assigned.substr(1, assigned.size() - 2);
            // Runs after the outer quotes are gone, so what it finds is an expansion, an escape or
            // a stray quote inside the value.
            if (assigned.find_first_of("$`\\\"'") != std::string_view::npos) return false;
            environment_[std::string(line.substr(0, equals))] = std::string(assigned);
            return true;
        });
    }

    // Written to as statements run, so it may be partly changed when run returns false; the caller
    // then has to discard it.
    AgentEnvironment& environment_;
    FileReads& reads_;
    fs::path folder_;  // of the file being run
};

// The folder a mise configuration file's relative paths start from: the
// project's, above ".config/mise", ".config", "mise" or ".mise".
fs::path configRoot(const fs::path& file) {
    fs::path folder = file.parent_path();
    // Has to come before the test for "mise" alone: "/w/.config/mise/config.toml" belongs to "/w",
    // where that test would give "/w/.config".
    if (folder.filename() == "mise" && folder.parent_path().filename() == ".config") return folder.parent_path().parent_path();
    if (folder.filename() == ".config" || folder.filename() == "mise" || folder.filename() == ".mise") return folder.parent_path();
    return folder;
}

// A TOML string as mise's plain values are written; absent for any other
// form, an escape or a template.
std::optional<std::string> plainString(std::string_view text) {
    text = trimmed(text);
    // The length test comes first, as front and back need a character, and a single quote mark is
    // not a string.
    if (text.size() < 2 || (text.front() != '"' && text.front() != '\'') || text.back() != text.front())
        return std::nullopt;
    text = text.substr(1, text.size() - 2);
    // A quote left inside also rules out triple-quoted strings and several strings in a row, such
    // as "a", "b", whose outer quotes match.
    if (text.find_first_of("\\\"'") != std::string_view::npos || text.find("{{") != std::string_view::npos)
        return std::nullopt;
    return std::string(text);
}

// mise's "[env]" of one file: plain values and "_.path"; false on any
// other form.
bool miseEnv(std::string_view text, const fs::path& root, AgentEnvironment& environment) {
    return everyTomlKey(text, [&](std::string_view table, std::string_view line) {
        const size_t equals = line.find('=');
        std::string key(trimmed(line.substr(0, std::min(equals, line.size()))));
        if (table.starts_with("[env.") || table.starts_with("[[env")) return false;
        // Other tables are passed over, unless a key is "env" or starts with "env.": that may set
        // variables in a form not read here.
        if (table != "[env]") return key != "env" && !key.starts_with("env.");
        if (equals == std::string_view::npos) return false;
        std::string_view assigned = trimmed(line.substr(equals + 1));
        if (key == "_.path") {
            // A list and a single string take the same path from here. The split at commas knows
            // no quotes, so a folder with a comma in its name falls into two broken strings and is
            // doubt.
            if (assigned.starts_with('[') && assigned.ends_with(']')) assigned = assigned.substr(1, assigned.size() - 2);
            std::vector<fs::path> folders;
            const bool read = everyPiece(assigned, ",", [&](std::string_view item) {
                if (trimmed(item).empty()) return true;
                const auto folder = plainString(item);
                if (folder) folders.push_back((fs::path(*folder).is_absolute() ? fs::path(*folder) : root / *folder).lexically_normal());
                return folder.has_value();
            });
            // Folders are collected first and put in front in reverse, which keeps their order:
            // ["bin", "tools"] under "/w" gives "/w/bin:/w/tools" before the old PATH. On doubt
            // none is added.
            for (auto folder = folders.rbegin(); read && folder != folders.rend(); ++folder)
                prepend(environment, "PATH", *folder);
            return read;
        }
        if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
        const auto plain = plainString(assigned);
        // "_.path" was handled above, so any other key that starts with "_" is doubt, as is a
        // value that is not a plain string, such as a number or false.
        if (key.starts_with('_') || !plain || !isAssignment(key + "=")) return false;
        environment[key] = *plain;
        return true;
    });
}

// What mise's hook sets for `folder`: the "[env]" of each configuration
// file, the user's first, the nearest last, as it overrides them.
bool miseEnvironment(AgentEnvironment& environment, const fs::path& folder, FileReads& reads) {
    const std::vector<fs::path> files = miseConfigFiles(folder, environment);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        // Lists tool versions and is not TOML, so it has no "[env]" to read.
        if (file->filename() == ".tool-versions") continue;
        const auto& text = reads.text(*file);
        if (!text && text.error().code == ENOENT) continue;
        if (!text || !miseEnv(*text, configRoot(*file), environment)) return false;
    }
    return true;
}

}  // namespace

std::optional<AgentEnvironment> environmentAfterHooks(const AgentEnvironment& environment, const PromptHooks& hooks,
                                                      const WorkArea& area, FileReads& reads) {
    AgentEnvironment after = environment;
    if (hooks.mise && !miseEnvironment(after, area.folder(), reads)) return std::nullopt;
    if (!hooks.direnv) return after;
    // direnv loads the nearest ".envrc" from the folder upwards.
    for (fs::path folder = area.folder();; folder = folder.parent_path()) {
        // Looked for before the root test below, so the root's own ".envrc" counts too. Only the
        // nearest file is run; those further up take part when it sources them.
        const fs::path file = folder / ".envrc";
        if (const auto& text = reads.text(file); text || text.error().code != ENOENT) {
            if (!Envrc(after, reads).run(file, 0)) return std::nullopt;
            break;
        }
        if (folder == folder.root_path()) break;
    }
    return after;
}

}  // namespace quillaro
