// Code that a command hands to a program that runs it: the program of an
// interpreter's code option, wherever it stands among the options ("python3
// -W ignore -c …", "deno eval …"), awk's and sed's scripts, an editor's or a
// debugger's commands, a database client's escape to the shell; and whether
// that code plainly does nothing but print.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

// Whether the program (a lower-cased base name) runs code of its own
// language that it is given: its words are that code, not a command line.
bool runsGivenCode(std::string_view name);

// Whether the program is an interpreter of a programming language (python3,
// perl, node…), which runs a script it is named, or its input when named none.
bool isLanguageInterpreter(std::string_view name);

// The code given to program `name` among `words` (its own word at `program`)
// that may do more than print; absent when there is none, or when all of it
// plainly only prints.
std::optional<std::string> harmfulGivenCode(std::string_view name, const std::vector<std::string>& words,
                                            size_t program);

// Whether a language's interpreter that reads its program from its input
// (`readsProgram`), or a database client, is given there (a here-document,
// a here-string, echo's words: `inputTexts`) code that may do more than print.
bool harmfulCodeOnInput(std::string_view name, const std::vector<std::string>& inputTexts, bool readsProgram);

}  // namespace quillaro
