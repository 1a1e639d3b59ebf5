// Quillaro for a user whose locale writes decimals with a comma: it starts
// (the built-in mascot's numbers read), shows the chats, settings and avatar
// an earlier run left, and leaves their files as they were.
#include <gtest/gtest.h>

#include "app/whole/x11/whole_app.h"
#include "core/avatar/avatar_library.h"
#include "support/test_locale.h"

namespace quillaro::testing {
namespace {

class WholeAppUnderACommaLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(WholeAppUnderACommaLocale, StartsWithItsFilesAndSavesTheSameBytes) {
    const auto locale = localeEnvironment(GetParam());
    ASSERT_FALSE(locale.at("LOCPATH").empty()) << "could not make " << GetParam();

    WholeApp whole;
    const std::filesystem::path folder = whole.paths.appSupport();
    writeTextFile(folder / "settings.json", R"({"permissionTimeoutSeconds": 42.5, "replyTimeoutSeconds": 1800.25})");
    writeTextFile(whole.paths.avatarFile(), std::string(DefaultAvatar::json));
    // A first run in the C locale writes the chat, with its dates' fractions.
    ASSERT_TRUE(whole.start());
    EXPECT_EQ(whole.sample("claude", "UserPromptSubmit.json", "q-1").exitCode(), 0);
    EXPECT_EQ(whole.stop(), 0);
    const std::vector<std::string> files{"sessions.json", "settings.json", "avatar.json", "activity.jsonl"};
    std::map<std::string, std::string> before;
    for (const auto& name : files)
        if (std::filesystem::exists(folder / name)) before[name] = readTextFile(folder / name);
    ASSERT_TRUE(before.count("sessions.json"));

    ASSERT_TRUE(whole.start(locale));
    auto panel = whole.openPanel();
    ASSERT_TRUE(panel);
    EXPECT_NE(WholeApp::copiedFirstChat(*panel).find("do it"), std::string::npos);
    EXPECT_EQ(whole.stop(), 0);

    for (const auto& [name, bytes] : before) {
        EXPECT_EQ(readTextFile(folder / name), bytes) << name;
        EXPECT_FALSE(std::filesystem::exists(folder / (name + ".bad"))) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, WholeAppUnderACommaLocale, testing::kCommaLocales, testing::localeName);

}  // namespace
}  // namespace quillaro::testing
