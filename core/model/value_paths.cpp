/*
 * Splits a setting's value at separators and judges each piece that looks like a path by whether
 * it may lead into the work area. everyPiece does all the splitting, and the other public
 * functions pass it their tests. pagerOnlyShows first refuses what would need a shell, then judges
 * the program, then its arguments, leaving less's to lessOptionsOnlyShow. Nothing is kept between
 * calls, but answers for relative paths depend on which files exist at that moment.
 */
#include "core/model/value_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

namespace quillaro {
namespace {

namespace fs = std::filesystem;

// With '=' among them, "--config=/srv/a" is judged by "/srv/a"; unsplit, it would pass for a
// relative path starting at "--config=".
constexpr std::string_view kSeparators = ":=,; \t\n";

// A path, or a file's name with an extension ("openssl.cnf"), which a
// program reads from the folder it runs in.
bool namesPath(std::string_view piece) {
    // A '.' anywhere is enough, so "1.5" counts as a path too.
    return !piece.empty() && (piece.front() == '/' || piece.front() == '~' || piece.find_first_of("/.") != std::string_view::npos);
}

bool isThere(const fs::path& path) {
    struct stat st{};
    // lstat does not follow a link, so a link whose target is missing still counts as there.
    return ::lstat(path.c_str(), &st) == 0;
}

bool pieceMayLeadInside(std::string_view piece, const WorkArea& area, std::string_view home) {
    if (piece.starts_with('~')) {
        if (piece != "~" && !piece.starts_with("~/")) return true;  // another user's home: not worth guessing
        // Without an absolute home "~" cannot be placed, so the doubt counts as inside.
        if (home.empty() || home.front() != '/') return true;
        return area.mayLeadInside(std::string(home) + std::string(piece.substr(1)));
    }
    if (piece.starts_with('/')) return area.mayLeadInside(piece);
    // Relative to wherever the program runs: inside, once its first step is there.
    const std::string_view first = piece.substr(0, piece.find('/'));
    // For "build/out.txt" only "build" is looked up, so a file still to be made there counts as
    // well.
    if (first == "." || first == "..") return true;
    if (isThere(area.folder() / fs::path(first))) return true;
    return std::any_of(area.roots().begin(), area.roots().end(),
                       [&](const fs::path& root) { return isThere(root / fs::path(first)); });
}

// Without a '/', rfind gives npos and adding 1 wraps to 0, which returns the whole name.
std::string_view baseName(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

bool everyPiece(std::string_view value, std::string_view separators, const std::function<bool(std::string_view)>& test) {
    // The "<=" gives an empty value one empty piece, and "a:" the pieces "a" and "".
    for (size_t start = 0; start <= value.size();) {
        const size_t end = std::min(value.find_first_of(separators, start), value.size());
        if (!test(value.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

std::string pathPieces(std::string_view value) {
    std::string kept;
    everyPiece(value, kSeparators, [&](std::string_view piece) {
        // "x=/a,b.c" gives "/a:b.c": "x" names no path.
        if (namesPath(piece)) kept += (kept.empty() ? "" : ":") + std::string(piece);
        return true;
    });
    return kept;
}

bool valueMayLeadInside(std::string_view value, const WorkArea& area, std::string_view home) {
    // The test holds for a harmless piece, so the first doubtful one stops the walk and the
    // negation turns that into true.
    return !everyPiece(value, kSeparators, [&](std::string_view piece) {
        return !namesPath(piece) || !pieceMayLeadInside(piece, area, home);
    });
}

bool lessOptionsOnlyShow(std::string_view options) {
    static constexpr std::string_view kLetters = "aAbBcCdeEfFgGhiIjJKLmMnNqQrRsSuUVwWxXyYz~#0123456789.,";
    // Options that take a number, which may be negative ("-z-4").
    static constexpr std::string_view kNumbered = "bhjxyz#";
    // The size must match the list: spare entries would be empty names, and a bare "--" would then
    // pass.
    static constexpr std::array<std::string_view, 33> kLongNames{
        "mouse", "wheel-lines", "use-color", "raw-control-chars", "RAW-CONTROL-CHARS", "quit-if-one-screen",
        "no-init", "ignore-case", "IGNORE-CASE", "long-prompt", "LONG-PROMPT", "chop-long-lines", "tabs",
        "incsearch", "quit-at-eof", "QUIT-AT-EOF", "silent", "quiet", "QUIET", "squeeze-blank-lines",
        "status-column", "line-numbers", "LINE-NUMBERS", "no-vbell", "hilite-unread", "HILITE-UNREAD",
        "hilite-search", "jump-target", "shift", "redraw-on-quit", "no-histdups", "no-lessopen", "window"};
    return everyPiece(options, " \t", [&](std::string_view word) {
        if (word.starts_with("--")) {
            const size_t equals = word.find('=');
            // In "--tabs=4" the '=' is at 6, so 4 characters from position 2 give "tabs".
            const std::string_view name = word.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
            return std::find(kLongNames.begin(), kLongNames.end(), name) != kLongNames.end() &&
                   (equals == std::string_view::npos ||
                    word.substr(equals + 1).find_first_not_of(kLetters) == std::string_view::npos);
        }
        // Dashes are optional, as in LESS; an empty word or a lone "-" leaves nothing to check and
        // passes.
        word.remove_prefix(std::min(word.find_first_not_of('-'), word.size()));
        for (size_t i = 0; i < word.size(); ++i)
            if (kLetters.find(word[i]) == std::string_view::npos &&
                !(word[i] == '-' && i > 0 && kNumbered.find(word[i - 1]) != std::string_view::npos))
                return false;
        return true;
    });
}

bool pagerOnlyShows(std::string_view command, const WorkArea& area, std::string_view home) {
    if (command.empty() || command == "cat") return true;  // git then pages through nothing
    // Anything else goes to a shell.
    if (command.find_first_of("|&;<>()$`\\\"'*?[#~=%!{}\n") != std::string_view::npos) return false;
    // A command that starts with a blank gives an empty program and is refused.
    const size_t programEnd = std::min(command.find_first_of(" \t"), command.size());
    const std::string_view program = command.substr(0, programEnd);
    if (program.empty() || (program.find('/') != std::string_view::npos && area.mayLeadInside(program))) return false;
    const std::string_view arguments = command.substr(programEnd);
    if (baseName(program) != "less") return !valueMayLeadInside(arguments, area, home);
    // A word that is not an option is a file less shows in place of its input.
    return everyPiece(arguments, " \t", [](std::string_view word) { return word.empty() || word.starts_with('-'); }) &&
           lessOptionsOnlyShow(arguments);
}

}  // namespace quillaro
