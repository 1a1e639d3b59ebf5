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

}  // namespace
}  // namespace quillaro::testing
