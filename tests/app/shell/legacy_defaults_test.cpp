/*
 * Runs LegacyDefaults::migrate from a JSON file in a temporary folder into fake defaults. One test
 * follows a copy and a repeated call that must add nothing; the other makes two calls that copy
 * nothing and leave no marker behind.
 */
#include "app/shell/legacy_defaults.h"

#include <gtest/gtest.h>

#include "app/platform/fake/fake_user_defaults.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

TEST(LegacyDefaults, CopiesTheFormerDefaultsOnceWithoutOverwriting) {
    TempDir state;
    auto former = LegacyDefaults::formerFile(state.path());
    writeTextFile(former, R"({"shortcut":{"keyCode":96,"modifiers":0,"keyLabel":"F5"},"onboardingV1Seen":true,)"
                          R"("interfaceSounds":false})");
    FakeUserDefaults defaults;
    // Set before the copy to clash with the file, which says false.
    defaults.setBool("interfaceSounds", true);
    LegacyDefaults::migrate(defaults, LegacyDefaults::kThisIdentifier, former);
    EXPECT_EQ(defaults.value("shortcut")->compact(), R"({"keyCode":96,"modifiers":0,"keyLabel":"F5"})");
    EXPECT_TRUE(defaults.boolValue("onboardingV1Seen"));
    EXPECT_TRUE(defaults.boolValue("interfaceSounds"));  // the current value wins
    EXPECT_TRUE(defaults.boolValue("migratedFromOldId"));
    EXPECT_TRUE(std::filesystem::exists(former));  // nothing of the former is deleted

    // Once copied, never again.
    defaults.remove("onboardingV1Seen");
    // The file still holds onboardingV1Seen and the key is free again, so only the
    // migratedFromOldId marker keeps it from coming back.
    LegacyDefaults::migrate(defaults, LegacyDefaults::kThisIdentifier, former);
    EXPECT_FALSE(defaults.value("onboardingV1Seen"));
}

TEST(LegacyDefaults, WithoutFormerDefaultsLooksAgainNextTime) {
    TempDir state;
    FakeUserDefaults defaults;
    LegacyDefaults::migrate(defaults, LegacyDefaults::kThisIdentifier, LegacyDefaults::formerFile(state.path()));
    // Empty means no marker either; one written here would block the copy once a file appears.
    EXPECT_TRUE(defaults.values.empty());

    // A build still under the former identifier copies nothing into itself.
    writeTextFile(LegacyDefaults::formerFile(state.path()), R"({"onboardingV1Seen":true})");
    // The file now exists and no marker is set, so the identifier alone stops the copy.
    LegacyDefaults::migrate(defaults, LegacyDefaults::kFormerIdentifier, LegacyDefaults::formerFile(state.path()));
    EXPECT_TRUE(defaults.values.empty());
}

}  // namespace
}  // namespace quillaro::testing
