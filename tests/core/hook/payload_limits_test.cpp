#include "core/hook/payload_limits.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace quillaro
