#include "core/hook/payload_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "core/model/session_store.h"

namespace quillaro {
namespace {

// A text the helper cut: the mark after at least 50,000 characters, also
// inside an argument list joined into one line; anything shorter is whole.
TEST(PayloadLimitsTest, TellsATextTheHelperCut) {
    const std::string mark = "\u2026";
    const std::string full(50'000, 'a');
    const std::string wide = [] {
        std::string text;
        for (int i = 0; i < 50'000; ++i) text += "\u00e9";  // two bytes a character
        return text;
    }();
    const std::pair<std::string, bool> cases[] = {
        {full + mark, true},
        {wide + mark, true},
        {"bash -lc " + full + mark + " --and more", true},
        {full.substr(1) + mark, false},
        {wide.substr(2) + mark, false},
        {full + full, false},
        {"echo \u2026", false},
        {std::string(100'000, 'x') + "\u00e9", false},
    };
    for (const auto& [text, cut] : cases) EXPECT_EQ(PayloadLimits::holdsCutText(text), cut) << text.size();
}

// What the service holds of a text is bounded in characters and in bytes,
// a cluster too large cut between its scalars; a text it cut reads as cut.
TEST(PayloadLimitsTest, BoundsATextInBytesAndCharactersAndMarksItCut) {
    const std::string mark = "\u2026";
    auto repeated = [](std::string_view piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    const std::string accents = "a" + repeated("\u0301", 300'000);  // one character
    const std::string wide = repeated("\u00e9", 40'000);             // 80,000 bytes
    const std::string helperCut = std::string(50'000, 'a') + mark;
    struct Case {
        std::string text;
        std::string expected;  // empty: cut in bytes
    } cases[] = {
        {"npm test", "npm test"},
        {helperCut, helperCut},
        {std::string(60'000, 'a'), std::string(50'000, 'a') + mark},
        {repeated("\u00e9", 30'000), repeated("\u00e9", 30'000)},
        {accents, ""},
        {wide, ""},
    };
    for (const auto& [text, expected] : cases) {
        const std::string bounded = PayloadLimits::bounded(text);
        EXPECT_LE(bounded.size(), SessionStore::textByteLimit) << text.size();
        if (!expected.empty()) {
            EXPECT_EQ(bounded, expected) << text.size();
            continue;
        }
        EXPECT_GE(bounded.size(), SessionStore::textByteLimit - 3) << text.size();
        EXPECT_EQ(bounded.substr(0, bounded.size() - mark.size()), text.substr(0, bounded.size() - mark.size()));
        EXPECT_TRUE(bounded.ends_with(mark)) << text.size();
        EXPECT_TRUE(PayloadLimits::holdsCutText(bounded)) << text.size();
    }
}

}  // namespace
}  // namespace quillaro
