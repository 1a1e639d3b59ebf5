/*
 * Tests the line diff between two texts and the shortened view of it. diff() marks lines as same,
 * removed or added, and condensed() then keeps only the changes and their surroundings. Texts are
 * split at line feeds, so one that ends in a line feed has an additional empty last line, and the
 * counts below include it.
 */
#include <gtest/gtest.h>

#include "core/connections/line_diff.h"

namespace quillaro {
namespace {

using K = DiffLine::Kind;

// Each line ends in a line feed, so the diff sees count + 1 lines.
std::string lines(int count, const std::string& prefix = "line") {
    std::string text;
    for (int i = 0; i < count; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
}

// An empty text has no lines at all, so going from "" to "a\n" gives two added lines and no
// removed one. Where a line is replaced, the removed one comes before the added one.
TEST(LineDiffTest, SmallCases) {
    struct Row { const char* oldText; const char* newText; std::vector<DiffLine> expected; };
    const Row rows[] = {
        {"", "", {}},
        {"", "a\n", {{K::added, "a"}, {K::added, ""}}},
        {"a\nb\n", "a\nc\n", {{K::same, "a"}, {K::removed, "b"}, {K::added, "c"}, {K::same, ""}}},
        {"x", "y", {{K::removed, "x"}, {K::added, "y"}}},
        {"a\n", "", {{K::removed, "a"}, {K::removed, ""}}},
        // A moved line: the common subsequence keeps "b" and "c".
        {"a\nb\nc", "b\nc\na", {{K::removed, "a"}, {K::same, "b"}, {K::same, "c"}, {K::added, "a"}}},
    };
    for (const auto& row : rows) EXPECT_EQ(LineDiff::diff(row.oldText, row.newText), row.expected) << row.oldText << "|" << row.newText;
}

// Leaving out the added lines must give the old text, and leaving out the removed ones the new
// text. This holds for any correct diff, whichever common lines it picks.
TEST(LineDiffTest, BothSidesReadBackFromTheDiff) {
    const std::string oldText = "{\n  \"a\": 1,\n  \"b\": 2\n}\n";
    const std::string newText = "{\n  \"a\": 1,\n  \"hooks\": {},\n  \"b\": 3\n}\n";
    std::string oldBack, newBack;
    for (const auto& line : LineDiff::diff(oldText, newText)) {
        if (line.kind != K::added) oldBack += line.text + "\n";
        if (line.kind != K::removed) newBack += line.text + "\n";
    }
    EXPECT_EQ(oldBack, oldText + "\n");  // the empty last line reads back as one more line feed
    EXPECT_EQ(newBack, newText + "\n");
}

// 2,001 × 2,000 is 4,002,000 pairs, just over the limit, while 2,000 × 2,000 is exactly on it.
// Over the limit the result has 2,001 + 2,000 = 4,001 lines.
TEST(LineDiffTest, GuardSkipsTheComparisonAboveFourMillionPairs) {
    // 2,001 × 2,000 lines: everything removed then added, equal lines included.
    auto over = LineDiff::diff(lines(2000), lines(1999));  // 2,001 and 2,000 lines with the empty last one
    ASSERT_EQ(over.size(), 4001u);
    for (size_t i = 0; i < over.size(); ++i) EXPECT_EQ(over[i].kind, i < 2001 ? K::removed : K::added);
    // Exactly 4,000,000 pairs are still compared.
    auto at = LineDiff::diff(lines(1999), lines(1999));
    ASSERT_EQ(at.size(), 2000u);
    for (const auto& line : at) EXPECT_EQ(line.kind, K::same);
}

TEST(LineDiffTest, CondensedKeepsContextAroundChanges) {
    std::vector<DiffLine> all(100, DiffLine{K::same, "x"});
    // Each line's text is its index, so the output shows directly which positions were kept.
    for (size_t i = 0; i < all.size(); ++i) all[i].text = std::to_string(i);
    auto texts = [](const std::vector<DiffLine>& list) {
        std::vector<std::string> out;
        for (const auto& line : list) out.push_back(line.text);
        return out;
    };
    // Without a change there is nothing to give context to, so the result is empty and not the
    // full text.
    EXPECT_TRUE(LineDiff::condensed(all, 3).empty());

    auto middle = all;
    middle[10].kind = K::added;
    EXPECT_EQ(texts(LineDiff::condensed(middle, 3)), (std::vector<std::string>{"7", "8", "9", "10", "11", "12", "13"}));
    EXPECT_EQ(texts(LineDiff::condensed(middle, 0)), (std::vector<std::string>{"10"}));

    auto ends = all;
    ends[1].kind = K::removed;
    ends[99].kind = K::added;
    // The context is cut off at both ends: two lines around index 1 give 0 to 3, and around 99
    // give 97 to 99.
    EXPECT_EQ(texts(LineDiff::condensed(ends, 2)), (std::vector<std::string>{"0", "1", "2", "3", "97", "98", "99"}));
}

}  // namespace
}  // namespace quillaro
