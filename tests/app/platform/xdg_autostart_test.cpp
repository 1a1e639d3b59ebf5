#include "app/platform/linux/xdg_autostart.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

// A copy of Quillaro as `make install` lays it out under `prefix`: the
// program, and the desktop entry that names it.
std::filesystem::path installedCopy(const std::filesystem::path& prefix) {
    const auto program = prefix / "bin/Quillaro";
    writeTextFile(program, "#!/bin/sh\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::string named;
    for (char c : program.string()) named += c == '\\' ? std::string("\\\\") : std::string(1, c);
    writeTextFile(prefix / "share/applications/quillaro.desktop", "[Desktop Entry]\nName=Quillaro\nTryExec=" + named + "\n");
    return program;
}

TEST(XdgAutostart, WritesTheEntryToTurnOnAndDeletesItToTurnOff) {
    TempDir home;
    auto file = home / ".config/autostart/quillaro.desktop";
    const auto program = installedCopy(home / "opt/Quillaro Apps%1");
    XdgAutostart item(file, program);
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.setEnabled(false).ok());  // nothing to delete is no error

    ASSERT_TRUE(item.setEnabled(true).ok());
    EXPECT_TRUE(item.isEnabled());
    std::string text = readTextFile(file);
    EXPECT_NE(text.find("\nExec=\"" + home.path().string() + "/opt/Quillaro Apps%%1/bin/Quillaro\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nTryExec=" + program.string() + "\n"), std::string::npos) << text;
    EXPECT_EQ(fileMode(home / ".config/autostart"), 0700);

    // An entry left by a copy of the program elsewhere is not this one's.
    const auto other = installedCopy(home / "usr");
    XdgAutostart moved(file, other);
    EXPECT_FALSE(moved.isEnabled());
    ASSERT_TRUE(moved.setEnabled(true).ok());
    EXPECT_NE(readTextFile(file).find("\nExec=" + other.string() + "\n"), std::string::npos);

    ASSERT_TRUE(moved.setEnabled(false).ok());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(moved.isEnabled());
}

TEST(XdgAutostart, QuotesReservedCharactersOfTheExecLine) {
    TempDir home;
    XdgAutostart item("/unused", installedCopy(home / "a\"b/$x\\y"));
    std::string text = item.entryText();
    // Quoted with '"', '$' and '\' escaped, then the backslashes doubled as a string value.
    EXPECT_NE(text.find("\nExec=\"" + home.path().string() + "/a\\\\\"b/\\\\$x\\\\\\\\y/bin/Quillaro\"\n"), std::string::npos)
        << text;
}

TEST(XdgAutostart, TheEntryLivesInTheConfigFolder) {
    ::setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    EXPECT_EQ(XdgAutostart::entryFile("/home/u"), "/elsewhere/config/autostart/quillaro.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(XdgAutostart::entryFile("/home/u"), "/home/u/.config/autostart/quillaro.desktop");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(XdgAutostart::entryFile("/home/u"), "/home/u/.config/autostart/quillaro.desktop");
}

// Launch at login starts this program when it is an installed copy, one its
// own desktop entry names; a copy in a build folder says how to install it.
TEST(XdgAutostart, StartsThisProgramOnlyWhenItIsAnInstalledCopy) {
    TempDir home;
    const auto file = home / ".config/autostart/quillaro.desktop";
    // Installed under a prefix outside the desktop's data folders.
    const auto installed = installedCopy(home / "opt/q");
    EXPECT_EQ(XdgAutostart(file, installed).unavailable(), std::nullopt);
    // Reached through a link, it is the same copy.
    std::filesystem::create_directories(home / "links");
    std::filesystem::create_symlink(home / "opt", home / "links/opt");
    EXPECT_EQ(XdgAutostart(file, home / "links/opt/q/bin/Quillaro").unavailable(), std::nullopt);

    const auto built = home / "src/quillaro/build/bin/Quillaro";
    writeTextFile(built, "#!/bin/sh\n");
    std::filesystem::permissions(built, std::filesystem::perms::owner_all);
    // Beside it, an entry that names another program is not this copy's.
    writeTextFile(home / "src/quillaro/build/share/applications/quillaro.desktop",
                  "[Desktop Entry]\nTryExec=" + installed.string() + "\n");
    XdgAutostart fromBuild(file, built);
    ASSERT_TRUE(fromBuild.unavailable().has_value());
    EXPECT_NE(fromBuild.unavailable()->find((home / "src/quillaro/build/bin").string()), std::string::npos);
    EXPECT_NE(fromBuild.unavailable()->find("make install"), std::string::npos);
    auto refused = fromBuild.setEnabled(true);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, *fromBuild.unavailable());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(fromBuild.isEnabled());
}

}  // namespace
}  // namespace quillaro::testing
