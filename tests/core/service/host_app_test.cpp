/*
 * Checks how a host application's id is worked out from a map of environment variables, from an
 * executable's path and from an agent kind. The detection cases use hand-made maps, so they do not
 * depend on the shell that runs the tests; the last test alone changes the real environment, and
 * it puts it back before it asserts. A lookup without a match is expected to give nullopt, not an
 * empty string.
 */
#include "core/service/host_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace quillaro {
namespace {

TEST(HostAppTest, DetectsTheLaunchingDesktopEntryThenTheTerminal) {
    struct Case {
        const char* name;
        HostApp::Environment environment;
        std::optional<std::string> expected;
    };
    // The limit is 127 characters: substr(1) leaves 127 and is accepted as an id, while all 128
    // are refused and the terminal variable decides instead.
    const std::string longId(128, 'a');
    const Case cases[] = {
        {"desktop entry", {{"GIO_LAUNCHED_DESKTOP_FILE", "/usr/share/applications/cursor.desktop"}, {"TERM_PROGRAM", "vscode"}}, "cursor"},
        {"reverse-domain entry", {{"GIO_LAUNCHED_DESKTOP_FILE", "/usr/share/applications/org.gnome.Terminal.desktop"}}, "org.gnome.Terminal"},
        {"entry with a space", {{"GIO_LAUNCHED_DESKTOP_FILE", "/x/my app.desktop"}, {"TERM_PROGRAM", "vscode"}}, "code"},
        {"not a desktop file", {{"GIO_LAUNCHED_DESKTOP_FILE", "/usr/bin/code"}, {"TERM_PROGRAM", "kitty"}}, "kitty"},
        {"bare suffix", {{"GIO_LAUNCHED_DESKTOP_FILE", "/x/.desktop"}}, std::nullopt},
        {"id of 127", {{"GIO_LAUNCHED_DESKTOP_FILE", longId.substr(1) + ".desktop"}}, longId.substr(1)},
        {"id of 128", {{"GIO_LAUNCHED_DESKTOP_FILE", longId + ".desktop"}, {"TERM_PROGRAM", "ghostty"}}, "com.mitchellh.ghostty"},
        {"terminal", {{"TERM_PROGRAM", "WezTerm"}}, "org.wezfurlong.wezterm"},
        {"terminal name in another case", {{"TERM_PROGRAM", "VSCode"}}, std::nullopt},
        {"unknown terminal", {{"TERM_PROGRAM", "tmux"}}, std::nullopt},
        {"empty terminal", {{"TERM_PROGRAM", ""}}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(HostApp::detect(c.environment), c.expected) << c.name;
}

TEST(HostAppTest, NamesApplicationsByTheirExecutable) {
    EXPECT_EQ(HostApp::forExecutable("/usr/share/code/code"), "code");
    EXPECT_EQ(HostApp::forExecutable("/tmp/.mount_Cursor1/usr/share/cursor/Cursor"), "cursor");
    EXPECT_EQ(HostApp::forExecutable("/usr/libexec/gnome-terminal-server"), "org.gnome.Terminal");
    EXPECT_EQ(HostApp::forExecutable("/usr/bin/bash"), std::nullopt);
    EXPECT_EQ(HostApp::forExecutable("/opt/code/bin/codex"), std::nullopt);  // the base name counts, whole
    EXPECT_EQ(HostApp::forExecutable("/usr/bin/footclient"), "foot");  // a second executable of one application
    EXPECT_EQ(HostApp::forExecutable(""), std::nullopt);
    EXPECT_EQ(HostApp::editorId(AgentKind::cursor), "cursor");
    EXPECT_EQ(HostApp::editorId(AgentKind::claude), std::nullopt);
    EXPECT_EQ(HostApp::executable("dev.zed.Zed"), "zed");
    EXPECT_EQ(HostApp::executable("zed"), std::nullopt);
}

TEST(HostAppTest, ReadsThisProcessEnvironment) {
    const char* before = std::getenv("TERM_PROGRAM");
    // Copied into a string at once, because the setenv below may invalidate the pointer that
    // getenv returned.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("TERM_PROGRAM", "a=b", 1);
    auto environment = HostApp::currentEnvironment();
    if (saved) ::setenv("TERM_PROGRAM", saved->c_str(), 1);
    else ::unsetenv("TERM_PROGRAM");
    // The value keeps its own equals sign, so an entry has to be split at the first one; splitting
    // at the last would give the key "TERM_PROGRAM=a".
    EXPECT_EQ(environment["TERM_PROGRAM"], "a=b");
}

}  // namespace
}  // namespace quillaro
