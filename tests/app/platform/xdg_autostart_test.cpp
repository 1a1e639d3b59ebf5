#include "app/platform/linux/xdg_autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

TEST(XdgAutostart, WritesTheEntryToTurnOnAndDeletesItToTurnOff) {
    TempDir home;
    auto file = home / ".config/autostart/quillaro.desktop";
    XdgAutostart item(file, "/opt/Quillaro Apps/bin/Quillaro%1");
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false).ok());  // nothing to delete is no error

    ASSERT_TRUE(item.setEnabled(true).ok());
    EXPECT_TRUE(item.isEnabled());
    std::string text = readTextFile(file);
    EXPECT_NE(text.find("\nExec=\"/opt/Quillaro Apps/bin/Quillaro%%1\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nTryExec=/opt/Quillaro Apps/bin/Quillaro%1\n"), std::string::npos) << text;
    EXPECT_EQ(fileMode(home / ".config/autostart"), 0700);

    // An entry left by a copy of the program elsewhere is not this one's.
    XdgAutostart moved(file, "/usr/bin/Quillaro");
    EXPECT_FALSE(moved.isEnabled());
    ASSERT_TRUE(moved.setEnabled(true).ok());
    EXPECT_NE(readTextFile(file).find("\nExec=/usr/bin/Quillaro\n"), std::string::npos);

    ASSERT_TRUE(moved.setEnabled(false).ok());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(moved.isEnabled());
}

TEST(XdgAutostart, QuotesReservedCharactersOfTheExecLine) {
    XdgAutostart item("/unused", "/home/a\"b/$x\\y/Quillaro");
    std::string text = item.entryText();
    // Quoted with '"', '$' and '\' escaped, then the backslashes doubled as a string value.
    EXPECT_NE(text.find("\nExec=\"/home/a\\\\\"b/\\\\$x\\\\\\\\y/Quillaro\"\n"), std::string::npos) << text;
}

TEST(XdgAutostart, TheEntryLivesInTheConfigFolder) {
    ::setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    EXPECT_EQ(XdgAutostart::entryFile("/home/u"), "/elsewhere/config/autostart/quillaro.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(XdgAutostart::entryFile("/home/u"), "/home/u/.config/autostart/quillaro.desktop");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(XdgAutostart::entryFile("/home/u"), "/home/u/.config/autostart/quillaro.desktop");
}

// The installed program is the one its desktop entry names, in the first
// data folder that has an entry; a build folder's copy never starts at login.
TEST(XdgAutostart, StartsTheInstalledProgramOrSaysThatNoneIsInstalled) {
    TempDir home;
    const auto own = home / "own-data", shared = home / "shared-data";
    ::setenv("XDG_DATA_HOME", own.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", ("relative:" + shared.string()).c_str(), 1);
    EXPECT_EQ(XdgAutostart::installedProgram(home.path()), std::nullopt);

    const auto program = home / "my apps/bin/Quillaro";
    writeTextFile(program, "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    writeTextFile(shared / "applications/quillaro.desktop",
                  "[Desktop Action x]\nTryExec=/bin/sh\n[Desktop Entry]\nName=Quillaro\nTryExec=" +
                      home.path().string() + "/my\\sapps/bin/Quillaro\n");
    EXPECT_EQ(XdgAutostart::installedProgram(home.path()), program);
    // The user's own entry comes first, even when what it names is gone.
    writeTextFile(own / "applications/quillaro.desktop", "[Desktop Entry]\nTryExec=" + (home / "gone").string() + "\n");
    EXPECT_EQ(XdgAutostart::installedProgram(home.path()), std::nullopt);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");

    auto file = home / ".config/autostart/quillaro.desktop";
    XdgAutostart none(file, std::nullopt);
    ASSERT_TRUE(none.unavailable().has_value());
    EXPECT_NE(none.unavailable()->find("make install"), std::string::npos);
    auto refused = none.setEnabled(true);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, *none.unavailable());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(none.isEnabled());
    EXPECT_EQ(XdgAutostart(file, program).unavailable(), std::nullopt);
}

}  // namespace
}  // namespace quillaro::testing
