// Which file a command's program word names, found as the shell finds it
// with the agent's PATH, so that a program the workspace holds (a
// "node_modules/.bin/ls", a virtual environment's "git") is never taken for
// the system's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillaro {

// A command every shell runs itself, whatever PATH holds ("echo", "pwd").
bool isShellBuiltin(std::string_view word);

// Where the shell finds a program and the file that runs: `found` as the
// word or PATH's entry names it (a link there, to a file elsewhere), `file`
// resolved.
struct ProgramLocation {
    std::filesystem::path found;
    std::filesystem::path file;
};

// Where the shell would find `word` from `folder` (absolute), searching
// `path` ("/usr/bin:/bin") for a word without a slash. Absent when it cannot
// be told for sure: no PATH, an empty or relative entry searched before the
// program is found (it names a folder of the working folder's, which the
// agent can fill), or no such executable file.
std::optional<ProgramLocation> programLocation(std::string_view word, const std::optional<std::string>& path,
                                               const std::filesystem::path& folder);

}  // namespace quillaro
