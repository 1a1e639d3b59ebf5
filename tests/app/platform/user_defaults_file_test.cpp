/*
 * Checks a settings store kept in a JSON file: values written through one object are read back by
 * another on the same path, and a damaged file is preserved before it is replaced.
 */
#include "app/platform/linux/user_defaults_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

TEST(UserDefaultsFile, KeepsValuesAcrossRunsInAPrivateFile) {
    TempDir state;
    auto path = state / "state/defaults.json";
    {
        // The inner scope ends this object before the file is opened again, like the end of a run.
        UserDefaultsFile defaults(path);
        EXPECT_FALSE(defaults.value("shortcut"));
        EXPECT_TRUE(defaults.boolValue("interfaceSounds", true));
        defaults.setBool("onboardingV1Seen", true);
        defaults.set("shortcut", *JSONValue::parse(R"({"keyCode":49,"modifiers":6144,"keyLabel":"Space"})"));
        defaults.setBool("demoSessions", false);
        defaults.remove("demoSessions");
    }
    EXPECT_EQ(fileMode(path), 0600);
    // The store had to create this folder itself, as only its parent existed.
    EXPECT_EQ(fileMode(state / "state"), 0700);
    UserDefaultsFile again(path);
    EXPECT_TRUE(again.boolValue("onboardingV1Seen"));
    EXPECT_EQ(again.value("shortcut")->compact(), R"({"keyCode":49,"modifiers":6144,"keyLabel":"Space"})");
    EXPECT_FALSE(again.value("demoSessions"));
}

TEST(UserDefaultsFile, AFileItCannotReadIsKeptAside) {
    TempDir state;
    auto path = state / "defaults.json";
    writeTextFile(path, "{\"onboardingV1Seen\": tru");
    UserDefaultsFile defaults(path);
    EXPECT_FALSE(defaults.value("onboardingV1Seen"));
    EXPECT_EQ(readTextFile(path), "{\"onboardingV1Seen\": tru");  // reading never writes
    defaults.setBool("interfaceSounds", false);
    // The first write moves the damaged text aside.
    EXPECT_EQ(readTextFile(state / "defaults.json.bad"), "{\"onboardingV1Seen\": tru");
    // The fallback is true, so false can only come from the new file.
    EXPECT_FALSE(UserDefaultsFile(path).boolValue("interfaceSounds", true));
}

}  // namespace
}  // namespace quillaro::testing
