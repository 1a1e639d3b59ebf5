/*
 * Presses AllowConfirm by hand under a manual clock to see which requests pass at once and which
 * only arm. A press that returns false arms the request it was given; the next press for that same
 * request returns true and disarms it. The chats are built in one helper, so the cases differ by
 * their command.
 */
#include "app/store/allow_confirm.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace quillaro::app {
namespace {

Session asking(const QString& command, bool shell = true) {
    Session chat;
    chat.id = UUID::random();
    chat.status = SessionStatus::needsPermission;
    chat.command = command;
    chat.commandIsShell = shell;
    chat.requestTitle = QStringLiteral("Run ") + command;
    return chat;
}

// The card's Allow and the panel's Return: what needs a second look is
// allowed only by a second press within four seconds, for that very request.
TEST(AllowConfirm, ARiskyOrShortenedCommandTakesASecondPressWithinFourSeconds) {
    ManualClock clock;
    ManualScheduler scheduler(clock);
    AllowConfirm confirm(scheduler);
    QSignalSpy changes(&confirm, &AllowConfirm::changed);

    EXPECT_TRUE(confirm.press(asking(QStringLiteral("echo hello > out.txt")))) << "a plain command goes at once";
    EXPECT_EQ(changes.count(), 0);
    // The last command is 3 + 49997 = 50000 characters and then an ellipsis, the shape of a text
    // that was cut.
    for (const QString& command : {QStringLiteral("rm -rf build"), QString(200, QLatin1Char('x')),
                                   QStringLiteral("echo one\n\necho two"),
                                   QStringLiteral("ls ") + QString(49997, QLatin1Char('a')) + QStringLiteral("…")}) {
        const Session chat = asking(command);
        EXPECT_FALSE(confirm.press(chat)) << command.left(20).toStdString();
        EXPECT_TRUE(confirm.armed(chat));
        EXPECT_TRUE(confirm.press(chat));
        EXPECT_FALSE(confirm.armed(chat));
    }

    Session risky = asking(QStringLiteral("rm -rf build"));
    EXPECT_FALSE(confirm.press(risky));
    // The copy keeps the chat's id, so only the command tells the two requests apart.
    Session changed = risky;
    changed.command = QStringLiteral("rm -rf ~");
    EXPECT_FALSE(confirm.armed(changed)) << "armed for one command never allows another";
    EXPECT_FALSE(confirm.press(changed));
    EXPECT_FALSE(confirm.armed(risky));
    scheduler.advance(3.9);
    EXPECT_TRUE(confirm.armed(changed));
    // 3.9 + 0.1 reaches 4.0 s exactly, and the arming is already over there.
    scheduler.advance(0.1);
    EXPECT_FALSE(confirm.armed(changed));
    EXPECT_FALSE(confirm.press(changed)) << "after four seconds a press arms again";
    EXPECT_GE(changes.count(), 10);
}

}  // namespace
}  // namespace quillaro::app
