#include "core/connections/line_diff.h"

#include <algorithm>
#include <cstdint>

namespace quillaro {
namespace {

constexpr size_t kMaxPairs = 4'000'000;

// Split at every line feed: an empty text has no lines, and a text ending in
// a line feed has an empty last line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::vector<DiffLine> LineDiff::diff(std::string_view oldText, std::string_view newText) {
    const auto a = splitLines(oldText);
    const auto b = splitLines(newText);
    const size_t n = a.size(), m = b.size();
    std::vector<DiffLine> out;
    out.reserve(n + m);
    auto emit = [&out](DiffLine::Kind kind, std::string_view text) { out.push_back({kind, std::string(text)}); };

    if (n * m > kMaxPairs) {
        for (auto line : a) emit(DiffLine::Kind::removed, line);
        for (auto line : b) emit(DiffLine::Kind::added, line);
        return out;
    }

    // table[i][j]: length of the longest common subsequence of a[i..] and b[j..].
    // Under the guard the shorter side has at most 2,000 lines, so 16 bits hold it.
    const size_t width = m + 1;
    std::vector<uint16_t> table((n + 1) * width, 0);
    auto at = [&](size_t i, size_t j) -> uint16_t& { return table[i * width + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = a[i] == b[j] ? static_cast<uint16_t>(at(i + 1, j + 1) + 1) : std::max(at(i + 1, j), at(i, j + 1));

    size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (a[i] == b[j]) {
            emit(DiffLine::Kind::same, a[i]);
            ++i, ++j;
        } else if (at(i + 1, j) < at(i, j + 1)) {
            emit(DiffLine::Kind::added, b[j++]);
        } else {
            emit(DiffLine::Kind::removed, a[i++]);
        }
    }
    for (; i < n; ++i) emit(DiffLine::Kind::removed, a[i]);
    for (; j < m; ++j) emit(DiffLine::Kind::added, b[j]);
    return out;
}

std::vector<DiffLine> LineDiff::condensed(const std::vector<DiffLine>& lines, size_t context) {
    std::vector<bool> keep(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == DiffLine::Kind::same) continue;
        size_t first = i > context ? i - context : 0;
        size_t last = std::min(i + context, lines.size() - 1);
        for (size_t k = first; k <= last; ++k) keep[k] = true;
    }
    std::vector<DiffLine> out;
    for (size_t i = 0; i < lines.size(); ++i)
        if (keep[i]) out.push_back(lines[i]);
    return out;
}

}  // namespace quillaro
