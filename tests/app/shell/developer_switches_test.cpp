/*
 * Feeds DeveloperSwitch::read from a map instead of the process environment and flattens each
 * entry into one string, so that a single comparison covers names, values, order and delays.
 */
#include "app/shell/developer_switches.h"

#include <gtest/gtest.h>

#include <map>

namespace quillaro::app {

namespace {

std::vector<std::string> read(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> seen;
    // A name absent from the map is unset, but an empty value still counts as set. The delay's
    // text is cut to three characters: 0.800000 becomes 0.8.
    for (const auto& entry : DeveloperSwitch::read([&](const char* name) -> std::optional<std::string> {
             auto found = environment.find(name);
             if (found == environment.end()) return std::nullopt;
             return found->second;
         }))
        seen.push_back(std::string(entry.name) + "=" + entry.value + " after " + std::to_string(entry.delay).substr(0, 3));
    return seen;
}

TEST(DeveloperSwitches, ReadInOrderWithTheirDelays) {
    EXPECT_TRUE(read({}).empty());
    // The result follows neither the map's alphabetical order nor the delays: QV_PANEL at 3.0
    // comes before QV_SETTINGS_TEST at 2.0.
    EXPECT_EQ(read({{"QV_SESSION", "abc"}, {"QV_PANEL", ""}, {"QV_FLASH", "Saved"}, {"QV_ONBOARDING", "0"},
                    {"QV_SOUND_TEST", "/tmp/s"}, {"QV_SETTINGS_TEST", "/tmp/r"}, {"QV_AVATARS", ""}}),
              (std::vector<std::string>{"QV_AVATARS= after 0.0", "QV_PANEL= after 3.0", "QV_SETTINGS_TEST=/tmp/r after 2.0",
                                        "QV_SOUND_TEST=/tmp/s after 2.0", "QV_ONBOARDING=0 after 0.8",
                                        "QV_FLASH=Saved after 5.0", "QV_SESSION=abc after 5.0"}));
    // The icon export is main's, before start-up.
    EXPECT_EQ(read({{"QV_ICON", "/tmp/icon.png"}, {"QV_PANEL", "1"}}), std::vector<std::string>{"QV_PANEL=1 after 3.0"});
}

}  // namespace

}  // namespace quillaro::app
