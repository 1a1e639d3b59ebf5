// Line-by-line difference of two texts, for the previews of a settings-file
// change: a longest-common-subsequence comparison over whole lines with a
// size guard, and a condensed form that keeps the changes and some context.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillaro {

struct DiffLine {
    enum class Kind { same, added, removed };
    Kind kind = Kind::same;
    std::string text;  // the line without its line feed

    bool operator==(const DiffLine&) const = default;
};

namespace LineDiff {

// Both texts' lines in one sequence: same and removed lines give the old text,
// same and added lines the new one. On a tie a removal comes first, so a
// changed line shows as its old form followed by its new form. Above four
// million line pairs the comparison is skipped: every old line is removed,
// then every new line added.
std::vector<DiffLine> diff(std::string_view oldText, std::string_view newText);

// The changed lines with up to `context` unchanged lines before and after
// each; the runs left out leave no marker.
std::vector<DiffLine> condensed(const std::vector<DiffLine>& lines, size_t context);

}  // namespace LineDiff
}  // namespace quillaro
