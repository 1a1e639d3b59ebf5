// The variables the user's start-up files set, as the shell runs them, and
// the words those files expand with them: the file a "source" names, the
// files a loop goes over ("for rc in ~/.bashrc.d/*"). What the judge cannot
// know is said, so that the caller can tell a file no one can name from one
// a program names, or a function's argument, which start-up runs nothing of.
// A variable that neither the files nor the environment set is not taken as
// empty: a form this reading does not follow may have set it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/shell_words.h"
#include "core/gating/agent_environment.h"

namespace quillaro {

struct StartupExpansion {
    enum class Kind {
        known,      // `values` holds every word it becomes
        output,     // what programs print: `producers` holds their words, `printed` the files they print whole
        parameter,  // a function's or script's argument ("$1", "$@", "${0:A:h}")
        unknown,    // a value held back from the judge, or a form it does not read
    };
    Kind kind = Kind::known;
    std::vector<std::string> values;
    std::vector<std::string> producers;
    std::vector<std::string> printed;
};

class StartupVariables {
public:
    // `zsh` for zsh's meaning of "$0" in a sourced file: the file itself.
    StartupVariables(const AgentEnvironment& environment, bool zsh) : environment_(environment), zsh_(zsh) {}

    // The file being read, which "${BASH_SOURCE[0]}", zsh's "${0:A:h}" and
    // "${(%):-%x}" name.
    void setFile(std::string file) { file_ = std::move(file); }
    const std::string& file() const { return file_; }

    // `word` (as the reader gives it: quotes removed, expansions as written)
    // expanded as the shell does in a "source" or a loop's list: a leading
    // "~", "$NAME", "${NAME}", and "${NAME:-word}", "${NAME-word}",
    // "${NAME:=word}", "${NAME:+word}" (where an unset NAME is empty); a
    // loop's variable gives each of its values; the file being read; the
    // folder or target of a path ("$(dirname …)", "$(readlink -f …)",
    // "$(realpath …)"); zsh's "%n" prompt escape. With `globbed`, a pattern in the last two steps of a path
    // becomes the matching files in the shell's order (none that starts with
    // "." unless the pattern does; itself when nothing matches); zsh's
    // qualifier "(N)" matches nothing rather than itself.
    StartupExpansion expand(const ShellWord& word, bool globbed = false) const;

    // A statement of assignments alone ("NAME=value", "NAME+=value", also
    // after export, declare, typeset, local and readonly); other words are
    // passed over. A subscript ("BASH_ALIASES[ls]=…") is left to the caller.
    // In a branch (`setConditional`), a known value is one more the name
    // may hold; one that cannot be read leaves a known one as it was, as
    // the files' guards do ("if [ -z "${NVM_DIR-}" ]; then NVM_DIR=$(…)").
    void assign(const std::vector<ShellWord>& words);
    void setConditional(bool conditional) { conditional_ = conditional; }
    // "for NAME in WORD…": NAME takes every word, globbed; zsh's "for A B
    // (WORD…)" gives them in turns.
    void loop(const std::vector<std::string>& names, const std::vector<ShellWord>& words);
    // "for NAME" with no list: the arguments, or a form not read (zsh's "for NAME (…)").
    void loopWithoutList(const std::string& name);
    // fish's "set [OPTION…] NAME VALUE…": a list, or the list with values
    // added before or after; erased; a form not read leaves NAME unknown.
    void fishSet(const std::vector<ShellWord>& words);
    // "printf -v NAME FORMAT ARG…": known when FORMAT holds only "%s".
    void printed(const std::vector<ShellWord>& words);
    // A variable set by a form not read ("read NAME", "mapfile NAME").
    void unknownValue(const std::string& name);

    // What a substitution gives: a path's folder or target, or else the
    // output of its programs (the files it prints whole among them).
    StartupExpansion substitution(const ShellScript& script) const;

    // The value the files gave `name`; absent when they set none.
    const StartupExpansion* setByFiles(std::string_view name) const;

private:
    // Absent when neither the files nor the environment set `name`.
    std::optional<StartupExpansion> lookup(std::string_view name) const;
    StartupExpansion valueOf(std::string_view name) const;
    StartupExpansion expandText(std::string_view text, const ShellWord& word) const;
    // What is inside "${…}".
    StartupExpansion braced(std::string_view inside, const ShellWord& word) const;
    // What every substitution of `word` prints.
    StartupExpansion outputOf(const ShellWord& word) const;

    const AgentEnvironment& environment_;
    bool zsh_;
    bool conditional_ = false;
    std::string file_;
    std::map<std::string, StartupExpansion, std::less<>> set_;
};

// Whether `word` is an assignment "NAME=…" or "NAME+=…" (no subscript).
bool isAssignment(std::string_view word);

// The words of a command whose output the shell runs, with their base names,
// and those of the commands its substitutions run. None for a tool asked for
// its completions ("npm completion", "node --completion-bash"), whose output
// defines completion functions only, never a command's name.
std::vector<std::string> programWords(const std::vector<ShellWord>& words);

}  // namespace quillaro
