/*
 * Checks the words the popup shows for usage figures and for permission requests, without a popup
 * model. The usage half feeds numbers to UsageStyle and compares the finished text. The other half
 * builds a PermissionRequest from a Session, which settles whether it is a command, its risk and
 * its shortened form; title, detail and quote then take the session again. A request built earlier
 * does not follow later edits to the session here, so the tests build a new one after each change.
 */
#include <gtest/gtest.h>

#include "app/popup/permission_request.h"
#include "app/kit/usage_style.h"
#include "app_support/qt_printing.h"
#include "popup_chats.h"

#include <limits>

namespace quillaro::app {
namespace {

using namespace popup_test;

TEST(UsageStyle, Texts) {
    // Thousands are cut down, not rounded: 1999 gives "1k" and 999999 gives "999k". Millions keep
    // one decimal, and anything below 1000, negatives included, prints as it is.
    const std::pair<int64_t, const char*> tokens[] = {{1000, "1k"},     {1999, "1k"},   {45300, "45k"}, {999999, "999k"},
                                                      {1000000, "1.0M"}, {2500000, "2.5M"}, {-3, "-3"}, {999, "999"}};
    for (auto [n, text] : tokens) EXPECT_EQ(UsageStyle::tokens(n), text) << n;
    // One minute is the least shown, also for zero and NaN. Leftover seconds are dropped: 3725 is
    // one hour and 125 seconds, so "1h 2m".
    const std::pair<double, const char*> durations[] = {{0, "1m"}, {59, "1m"}, {119, "1m"}, {3600, "1h 0m"},
                                                        {3725, "1h 2m"}, {std::nan(""), "1m"}};
    for (auto [s, text] : durations) EXPECT_EQ(UsageStyle::duration(s), text) << s;

    PlatformUsage usage;
    usage.tokens5h = 12'000;
    EXPECT_EQ(UsageStyle::shortText(usage), "12k");
    // A known percentage takes the place of the token count, and is rounded: 42.5 becomes 43.
    usage.limitPercent = 42.5;
    EXPECT_EQ(UsageStyle::shortText(usage), "43%");
    usage.limitPercent = std::numeric_limits<double>::infinity();
    EXPECT_EQ(UsageStyle::shortText(usage), "12k") << "an unreadable figure counts as unknown";

    usage.limitPercent = 37.4;
    // 300 minutes are whole hours and read "5-hour"; 90 below are not, and stay minutes.
    usage.windowMinutes = 300;
    usage.resetsIn = 5400;
    usage.weekPercent = 12.6;
    EXPECT_EQ(UsageStyle::detail(usage, "Claude Code"),
              "Claude Code · 37% of the 5-hour limit used · resets in 1h 30m · 13% of the weekly limit");
    usage.windowMinutes = 90;
    // An unset value takes its whole part of the line with it, separator included.
    usage.resetsIn.reset();
    usage.weekPercent.reset();
    EXPECT_EQ(UsageStyle::detail(usage, "Codex"), "Codex · 37% of the 90-minute limit used");
}

TEST(PermissionRequest, RiskIsAssessedForEveryShellCommand) {
    struct Case {
        const char* name;
        std::optional<QString> title;
        bool shell;
        bool command;
        bool risky;
    } cases[] = {
        {"Run title", QStringLiteral("Run rm -rf build"), false, true, true},
        {"no title", std::nullopt, false, true, true},
        {"an edit title", QStringLiteral("Edit main.cpp"), false, false, false},
        // The core says it is a shell command, whatever the title.
        {"shell under another title", QStringLiteral("Execute cleanup"), true, true, true},
    };
    for (const Case& c : cases) {
        // The command is the same dangerous one in each case, so only the title and the shell flag
        // decide. Under the edit title it is not read as a command and gets no risk.
        Session s = permissionChat(Agent::claude, "rm -rf ~/work", c.title);
        s.commandIsShell = c.shell;
        const PermissionRequest request(s);
        EXPECT_EQ(request.isCommand, c.command) << c.name;
        EXPECT_EQ(request.risk.has_value(), c.risky) << c.name;
        EXPECT_EQ(request.needsConfirm(), c.risky) << c.name;
    }
    Session harmless = permissionChat(Agent::claude, "ls -la");
    EXPECT_FALSE(PermissionRequest(harmless).needsConfirm());
    EXPECT_EQ(PermissionRequest(harmless).title(harmless), "Run ls -la?");
    EXPECT_EQ(PermissionRequest(harmless).detail(harmless, false, false), "Claude Code · proj");
    EXPECT_EQ(PermissionRequest(harmless).detail(harmless, false, true),
              "Claude Code · proj · shortened, Ctrl+O shows it all");
    // The confirm hint wins over the shortened note when both flags are set.
    EXPECT_EQ(PermissionRequest(harmless).detail(harmless, true, true), "Claude Code · proj · ⏎ again to confirm");
    Session edit = permissionChat(Agent::codex, "x", QStringLiteral("Edit a.txt"));
    EXPECT_EQ(PermissionRequest(edit).title(edit), "Edit a.txt?");
}

TEST(PermissionRequest, ACutCommandSaysWhatIsHiddenAndNeedsConfirming) {
    // Four lines hold text. The first two are joined with a space, the other two are counted, and
    // the blank ones are not, hence "+2". The rm is among the hidden lines.
    Session s = permissionChat(Agent::claude, "echo one\necho two\n\necho three\n\nrm -rf /\n");
    PermissionRequest request(s);
    EXPECT_EQ(request.shownCommand, "echo one echo two (+2 more lines)");
    EXPECT_EQ(request.moreNote, " (+2 more lines)");
    EXPECT_TRUE(request.cut);
    EXPECT_TRUE(request.needsConfirm());

    s.command = QString(200, QLatin1Char('a'));
    request = PermissionRequest(s);
    EXPECT_TRUE(request.cut);
    EXPECT_EQ(request.shownCommand.size(), PermissionRequest::kShownLimit);

    // Controls and direction overrides are shown, not obeyed.
    s.command = QStringLiteral("echo safe\u202E\x1b[2K");
    request = PermissionRequest(s);
    // The override is spelled out and the escape byte becomes its visible symbol. The text grows
    // by this, but nothing is hidden, so it does not count as cut.
    EXPECT_EQ(request.shownCommand, QStringLiteral("echo safe<U+202E>\u241B[2K"));
    EXPECT_FALSE(request.cut);
}

// The agent's description of the command is never part of it: a plain
// command with one reads whole, needs no second press, and the detail line
// quotes it after the agent and the project, which it never replaces.
TEST(PermissionRequest, TheAgentsDescriptionIsTheDetailNotPartOfTheCommand) {
    Session s = permissionChat(Agent::claude, "echo hello > out.txt", QStringLiteral("Run echo hello > out.txt"));
    s.commandIsShell = true;
    // The line break and the trailing space are there to be flattened: the quote is a single
    // trimmed line.
    s.commandDescription = QStringLiteral("Write hello\nto a file ");
    const PermissionRequest request(s);
    EXPECT_EQ(request.title(s), "Run echo hello > out.txt?");
    EXPECT_FALSE(request.cut);
    EXPECT_FALSE(request.needsConfirm());
    EXPECT_EQ(request.detail(s, false, false), "Claude Code · proj");
    EXPECT_EQ(request.quote(s), " · “Write hello to a file”");
    Session edit = permissionChat(Agent::codex, "notes.md", QStringLiteral("Edit notes.md"));
    edit.commandDescription = QStringLiteral("ignored for a request that is not a command");
    EXPECT_EQ(PermissionRequest(edit).detail(edit, false, false), "Codex · proj");
    EXPECT_EQ(PermissionRequest(edit).quote(edit), "");
    Session risky = permissionChat(Agent::claude, "rm -rf ~/work");
    risky.commandDescription = QStringLiteral("Tidy up, nothing to worry about");
    EXPECT_EQ(PermissionRequest(risky).quote(risky), "") << "the risk speaks, not the agent";
}

// A command the helper cut on its way (its tail never arrived) says so and
// counts as risky, however harmless its start.
TEST(PermissionRequest, ACommandCutOnItsWayIsRisky) {
    // 5 + 49995 characters make 50000, and the ellipsis after them marks the cut. With 49994
    // below, the same ellipsis is the 50000th character and counts as part of the command.
    Session s = permissionChat(Agent::claude, QStringLiteral("echo ") + QString(49995, QLatin1Char('a')) + QStringLiteral("…"));
    const PermissionRequest cut(s);
    ASSERT_TRUE(cut.risk);
    EXPECT_EQ(cut.detail(s, false, true), "⚠ cut short before it reached Quillaro");
    EXPECT_TRUE(cut.needsConfirm());
    s.command = QStringLiteral("echo ") + QString(49994, QLatin1Char('a')) + QStringLiteral("…");
    EXPECT_FALSE(PermissionRequest(s).risk) << "one character short of the helper's limit: whole";
}

}  // namespace
}  // namespace quillaro::app
