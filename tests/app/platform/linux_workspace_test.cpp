#include "app/platform/linux/linux_workspace.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrl>

#include "app/platform/fake/fake_window_system.h"
#include "app_support/quillaro_process.h"
#include "support/raised_descriptor_limit.h"
#include "support/temp_dir.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

// A program that writes its descriptor limit, then its arguments, one per
// line, beside itself: whole, so that the arguments' file appearing is the
// event a test waits for.
void writeRecorder(const std::filesystem::path& program) {
    writeTextFile(program, "#!/bin/sh\nulimit -Sn > \"$0.limit\"\n"
                           "for a in \"$@\"; do echo \"$a\"; done > \"$0.part\"\n/bin/mv \"$0.part\" \"$0.args\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

class LinuxWorkspaceTest : public ::testing::Test {
protected:
    LinuxWorkspaceTest() {
        writeRecorder(root / "bin/cursor");
        writeRecorder(root / "bin/xdg-open");
        writeTextFile(root / "applications/antigravity.desktop", "[Desktop Entry]\n");
    }
    std::string argumentsOf(const std::string& program) {
        auto file = root / "bin" / (program + ".args");
        EXPECT_TRUE(waitForFile(file));
        return readTextFile(file);
    }

    TempDir root{"qv-workspace"};
    FakeWindowSystem windows;
    // The process table is the test's own: other tests of the run start stand-in programs.
    std::vector<LinuxWorkspace::RunningProgram> running;
    LinuxWorkspace workspace{windows, root.path(), {root / "applications"}, {root / "bin"}, [this] { return running; }};
};

TEST_F(LinuxWorkspaceTest, AnEditorGetsTheProjectFolderAsOneArgumentAfterTheOptions) {
    std::filesystem::create_directories(root / "-rf project");
    const std::string folder = (root / "-rf project").string();
    EXPECT_FALSE(workspace.openFolder("relative/path", "cursor"));
    EXPECT_FALSE(workspace.openFolder((root / "missing").string(), "cursor"));
    EXPECT_FALSE(workspace.openFolder(folder, "code"));  // known, but not installed here
    EXPECT_FALSE(workspace.openFolder(folder, "/bin/sh"));  // not an application of the table
    ASSERT_TRUE(workspace.openFolder(folder, "cursor"));
    EXPECT_EQ(argumentsOf("cursor"), "--\n" + folder + "\n");
}

TEST_F(LinuxWorkspaceTest, TheFileManagerGetsAFileURL) {
    std::filesystem::create_directories(root / "my project");
    EXPECT_FALSE(workspace.revealFolder("my project"));
    ASSERT_TRUE(workspace.revealFolder((root / "my project").string()));
    EXPECT_EQ(argumentsOf("xdg-open"), "file://" + (root / "my%20project").string() + "\n");
}

// What the app starts, an editor or the desktop's opener for a link or a
// file it opens, gets the descriptor limit the user started the app with,
// not the one the app raised for itself.
TEST_F(LinuxWorkspaceTest, WhatItStartsGetsTheUsersDescriptorLimit) {
    ASSERT_TRUE(raiseFromStartedDescriptorLimit()) << "a hard limit too low to raise";

    std::filesystem::create_directories(root / "project");
    ASSERT_TRUE(workspace.openFolder((root / "project").string(), "cursor"));
    EXPECT_EQ(argumentsOf("cursor"), "--\n" + (root / "project").string() + "\n");
    EXPECT_EQ(readTextFile(root / "bin/cursor.limit"), "300\n");
    ASSERT_TRUE(QDesktopServices::openUrl(QUrl(QStringLiteral("https://example.com/a b"))));
    EXPECT_EQ(argumentsOf("xdg-open"), "https://example.com/a%20b\n");
    EXPECT_EQ(readTextFile(root / "bin/xdg-open.limit"), "300\n");
}

TEST_F(LinuxWorkspaceTest, InstalledByDesktopEntryOrProgram) {
    EXPECT_TRUE(workspace.isInstalled("cursor"));
    EXPECT_TRUE(workspace.isInstalled("antigravity"));
    EXPECT_FALSE(workspace.isInstalled("code"));
    EXPECT_FALSE(workspace.isRunning("cursor"));
    EXPECT_FALSE(workspace.activate("cursor"));
    EXPECT_FALSE(workspace.openTerminal());
}

TEST_F(LinuxWorkspaceTest, RunningIsFoundByTheProcessesExecutable) {
    running = {{4242, root / "bin/cursor"}, {4243, "/usr/bin/bash"}};
    EXPECT_TRUE(workspace.isRunning("cursor"));
    EXPECT_FALSE(workspace.isRunning("antigravity"));
    EXPECT_FALSE(workspace.activate("cursor")) << "running, but with no window";
}

}  // namespace
}  // namespace quillaro::testing
