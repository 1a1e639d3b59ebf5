/*
 * Turns a command word into the executable it names by testing one path for a word with a slash,
 * or PATH's entries in order for a bare one, stopping at the first entry that leaves the answer in
 * doubt.
 */
#include "core/gating/program_lookup.h"

#include <algorithm>
#include <array>

#include "core/base/file_io.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// Keeps the path as it was looked up beside its link-free form; a file that cannot be resolved
// counts as not found.
std::optional<ProgramLocation> located(const fs::path& file) {
    std::error_code error;
    fs::path real = fs::canonical(file, error);
    if (error) return std::nullopt;
    return ProgramLocation{file, std::move(real)};
}

}  // namespace

bool isShellBuiltin(std::string_view word) {
    // Builtins of bash, zsh and dash alike.
    static constexpr std::array<std::string_view, 7> kBuiltins{"echo", "pwd", "printf", "test", "true", "false", "type"};
    return std::find(kBuiltins.begin(), kBuiltins.end(), word) != kBuiltins.end();
}

std::optional<ProgramLocation> programLocation(std::string_view word, const std::optional<std::string>& path,
                                               const fs::path& folder) {
    if (word.empty()) return std::nullopt;
    if (word.find('/') != std::string_view::npos) {
        const fs::path file = fs::path(word).is_absolute() ? fs::path(word) : folder / fs::path(word);
        return isExecutableFile(file) ? located(file) : std::nullopt;
    }
    if (!path) return std::nullopt;
    const std::string_view entries = *path;
    // With `<=`, a trailing colon still yields its empty entry: in "/bin:" start reaches 5, the
    // size, and the lookup ends absent; in "/bin" it reaches 5, past size 4.
    for (size_t start = 0; start <= entries.size();) {
        const size_t end = std::min(entries.find(':', start), entries.size());
        const std::string_view entry = entries.substr(start, end - start);
        // "", "." and "bin" are folders of wherever the command runs.
        if (entry.empty() || entry.front() != '/') return std::nullopt;
        const fs::path file = fs::path(entry) / fs::path(word);
        // The first executable decides, even if resolving it fails: later entries are not tried.
        if (isExecutableFile(file)) return located(file);
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace quillaro
