// The variables the user's start-up files set, as the shell runs them, and
// the words those files expand with them: the file a "source" names, the
// files a loop goes over ("for rc in ~/.bashrc.d/*"). What the judge cannot
// know is said, so that the caller can tell a file no one can name from one
// a program names, or a function's argument, which start-up runs nothing of.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/shell_words.h"
#include "core/gating/agent_environment.h"

namespace quillaro {

struct StartupExpansion {
    enum class Kind {
        known,      // `values` holds every word it becomes
        output,     // a program's output: `producers` holds the words of the programs
        parameter,  // a function's or script's argument ("$1", "$@", "${0:A:h}")
        unknown,    // a value held back from the judge, or a form it does not read
    };
    Kind kind = Kind::known;
    std::vector<std::string> values;
    std::vector<std::string> producers;
};

class StartupVariables {
public:
    explicit StartupVariables(const AgentEnvironment& environment) : environment_(environment) {}

    // `word` (as the reader gives it: quotes removed, expansions as written)
    // expanded as the shell does in a "source" or a loop's list: a leading
    // "~", "$NAME", "${NAME}", and "${NAME:-word}", "${NAME-word}",
    // "${NAME:=word}", "${NAME:+word}"; a loop's variable gives each of its
    // values. With `globbed`, a pattern in the last two steps of a path
    // becomes the matching files in the shell's order (none that starts with
    // "." unless the pattern does; itself when nothing matches); zsh's
    // qualifier "(N)" matches nothing rather than itself.
    StartupExpansion expand(const ShellWord& word, bool globbed = false) const;

    // A statement of assignments alone ("NAME=value", "NAME+=value", also
    // after export, declare, typeset, local and readonly); other words are
    // passed over. A subscript ("BASH_ALIASES[ls]=…") is left to the caller.
    void assign(const std::vector<ShellWord>& words);
    // "for NAME in WORD…": NAME takes every word, globbed.
    void loop(const std::string& name, const std::vector<ShellWord>& words);
    // "for NAME" with no list: the arguments, or a form not read (zsh's "for NAME (…)").
    void loopWithoutList(const std::string& name, bool zsh);

private:
    StartupExpansion valueOf(std::string_view name) const;
    StartupExpansion expandText(std::string_view text, const ShellWord& word) const;

    const AgentEnvironment& environment_;
    std::map<std::string, StartupExpansion, std::less<>> set_;
};

// Whether `word` is an assignment "NAME=…" or "NAME+=…" (no subscript).
bool isAssignment(std::string_view word);

// The words of a command whose output the shell runs, with their base names,
// and those of the commands its substitutions run.
std::vector<std::string> programWords(const std::vector<ShellWord>& words);

}  // namespace quillaro
