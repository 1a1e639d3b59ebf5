#include <gtest/gtest.h>

#include "core/connections/toml_probe.h"

namespace quillaro {
namespace {

TEST(TOMLProbeTest, ReadsOneBooleanOfOneTable) {
    struct Row { const char* text; std::optional<bool> expected; };
    const Row rows[] = {
        {"[features]\nhooks = true # on\n", true},
        {"[features]\nhooks = false\n", false},
        {"[features]\nhooks = \"true\"\n", std::nullopt},
        {"[features]\nhooks = True\n", std::nullopt},
        {"[features]\nhooks = true\nhooks = false\n", false},
        {"[ features ]\n\thooks\t=\ttrue\n", true},
        {"[features]\nhooks = true\n[[profiles]]\nhooks = false\n", false},
        {"[features]\nhooks = true\n[other]\nhooks = false\n", true},
        {"hooks = false\n[features]\n", std::nullopt},
        {"[features]\n\"hooks\" = false\nfeatures.hooks = false\n", std::nullopt},
        {"[features]\n# hooks = false\nhooks = false # \"#\" inside\n", false},
        {"[features.more]\nhooks = false\n", std::nullopt},
        {"", std::nullopt},
        // Carriage-return line ends are read like line feeds.
        {"[features]\r\nhooks = false\r\n", false},
        {"[features]\r\nhooks = true\r\n", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TOMLProbe::boolValue("features", "hooks", row.text), row.expected) << row.text;
    EXPECT_EQ(TOMLProbe::boolValue("", "hooks", "hooks = false\n[features]\nhooks = true\n"), false);
}

}  // namespace
}  // namespace quillaro
