// The words of a simple command line as a POSIX shell hands them to the
// program, for a line that holds no expansion besides patterns: no "$",
// backquote or backslash (the gating refuses those before it splits).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

struct ShellWord {
    std::string text;  // quotes removed
    // Starts with an unquoted "*", "?" or "[": the shell may replace it by any
    // names of the folder, options among them ("--pre=sh").
    bool opensWithPattern = false;
};

struct ShellLine {
    std::vector<ShellWord> words;
    // A "!" outside single quotes: an interactive shell replaces it by an
    // earlier line of its history.
    bool expandsHistory = false;
};

// Splits at unquoted spaces and tabs; absent when a quote is left open.
std::optional<ShellLine> readShellLine(std::string_view line);

}  // namespace quillaro
