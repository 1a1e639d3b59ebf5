// The thread's cards: pictures of each, and what their buttons do.
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/chat/chat_motion.h"
#include "app/chat/ended_notice.h"
#include "app/chat/permission_card.h"
#include "app/chat/question_card.h"
#include "app/kit/confirm_pill.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app_support/golden.h"
#include "app_support/qt_printing.h"
#include "chat_backdrop.h"
#include "chat_fixture.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

// Passed to each matchesGoldens call here, so all these pictures share one folder and their names
// must differ.
const QString folder = QStringLiteral("chat");

TEST(PermissionCard, ShowsTheRealFolderAndTheWholeCommand) {
    Session s = chat(SessionStatus::needsPermission);
    s.requestTitle = QStringLiteral("Run make");
    s.projectPath = QStringLiteral("/home/ann/src/quillaro");
    // A continued line, a plain line break and a direction override in one command: the card has
    // to show every line and still spell out the hidden character.
    const QString command = QString::fromUtf8("make test && \\\n  rm -rf build/\u202Eexe.sh\n./scripts/run.sh --all");
    std::vector<bool> decisions;
    // A plain new is enough: adding the card to the backdrop's layout makes it a child of the
    // host, which deletes it.
    auto* card =
        new PermissionCard(s, command, QStringLiteral("/home/ann"), false, true, [&](bool allow) { decisions.push_back(allow); });
    ChatBackdrop host(card);
    host.show();

    auto* where = card->findChild<QLabel*>(QStringLiteral("permissionFolder"));
    ASSERT_TRUE(where);
    EXPECT_EQ(where->text(), "in ~/src/quillaro");
    // Left to itself, a QLabel guesses from the content whether it is rich text, so a folder name
    // with tags in it would be rendered as markup.
    EXPECT_EQ(where->textFormat(), Qt::PlainText);
    auto* shown = card->findChild<QWidget*>(QStringLiteral("permissionCommand"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->property("plainText").toString(),
              "make test && \\\n  rm -rf build/<U+202E>exe.sh\n./scripts/run.sh --all");

    // Grabbed before any click: the clicks start animations on the real clock.
    EXPECT_TRUE(matchesGoldens(host, folder, "permission_card"));

    // Its copy button copies the command as it runs, hidden characters and all.
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("copyCommand")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), command);
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("deny")), Qt::LeftButton);
    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("allow")), Qt::LeftButton);
    // One callback gets both clicks in order, false for deny and true for allow. The card itself
    // does not lock its buttons after the first decision.
    EXPECT_EQ(decisions, (std::vector<bool>{false, true}));
}

// The agent's words on the command stand apart from it; a risky command
// says why, and while Allow waits for its second press it reads "Sure?".
TEST(PermissionCard, TheDescriptionTheRiskAndTheSecondPress) {
    Session s = chat(SessionStatus::needsPermission);
    s.requestTitle = QStringLiteral("Run rm -rf build");
    s.commandIsShell = true;
    s.commandDescription = QStringLiteral("Clean the build folder");
    s.projectPath = QStringLiteral("/home/ann/src/quillaro");
    struct Case {
        QString command;
        bool armed;
        // No value means that no warning label may exist, except in the "rm" row, whose warning is
        // checked by its start and end instead.
        std::optional<QString> warning;
        QString allow;
    } cases[] = {
        {QStringLiteral("ls build"), false, std::nullopt, QStringLiteral("Allow")},
        {QStringLiteral("ls build"), true, QStringLiteral("Allow again to confirm"), QStringLiteral("Sure?")},
        {QStringLiteral("rm -rf build"), true, std::nullopt, QStringLiteral("Sure?")},
        {QStringLiteral("echo ") + QString(49995, QLatin1Char('a')) + QStringLiteral("…"), false,
         QStringLiteral("⚠ cut short before it reached Quillaro"), QStringLiteral("Allow")},
    };
    // The last command is 5 + 49,995 = 50,000 characters followed by an ellipsis, and the card has
    // to tell the user that it is not whole. The pair of "ls build" rows shows that arming alone
    // adds a warning and changes the button's text.
    for (const Case& c : cases) {
        auto* card = new PermissionCard(s, c.command, QStringLiteral("/home/ann"), c.armed, true, [](bool) {});
        ChatBackdrop host(card);
        auto* description = card->findChild<QLabel*>(QStringLiteral("permissionDescription"));
        ASSERT_TRUE(description);
        EXPECT_EQ(description->text(), "Clean the build folder");
        auto* warning = card->findChild<QLabel*>(QStringLiteral("permissionWarning"));
        if (c.command.startsWith(QStringLiteral("rm "))) {
            ASSERT_TRUE(warning);
            // The words between the mark and the hint give the reason for the risk. They are left
            // open here, so only the order is fixed: mark, reason, then what to press.
            EXPECT_TRUE(warning->text().startsWith(QStringLiteral("⚠ "))) << warning->text().toStdString();
            EXPECT_TRUE(warning->text().endsWith(QStringLiteral(" · Allow again to confirm")));
            EXPECT_TRUE(matchesGoldens(host, folder, "permission_card_armed"));
        } else {
            // A missing label is turned into no value, so a label that should not be there fails
            // the check just as a wrong text does.
            EXPECT_EQ(warning ? std::optional<QString>(warning->text()) : std::nullopt, c.warning);
        }
        auto* allow = card->findChild<QAbstractButton*>(QStringLiteral("allow"));
        ASSERT_TRUE(allow);
        EXPECT_EQ(allow->text(), c.allow);
    }
}

TEST(Receipt, GoodAndBad) {
    // No tone is passed to these two, so the wording alone decides it.
    ChatBackdrop good(new Receipt(QStringLiteral("Sent to Claude Code")));
    ChatBackdrop bad(new Receipt(QStringLiteral("Couldn't reach Codex · try again")));
    EXPECT_TRUE(matchesGoldens(good, folder, "receipt_good"));
    EXPECT_TRUE(matchesGoldens(bad, folder, "receipt_bad"));
    // A notice's own tone wins over its wording.
    EXPECT_FALSE(Receipt("Allowed · not asked again", NoticeTone::good).bad());
    EXPECT_TRUE(Receipt("Stopped", NoticeTone::bad).bad());
}

TEST(Receipt, ALongOneWrapsAndKeepsEveryWord) {
    const QString text = QStringLiteral("Couldn't send your reply: Claude Code is no longer waiting for one, so it went "
                                        "nowhere. Start the chat again in the agent and send it there.");
    auto* receipt = new Receipt(text);
    ChatBackdrop host(receipt);
    const double line = QFontMetricsF(uiFont(11.5, QFont::Medium)).lineSpacing();
    // At least two lines of the receipt's font plus 16 pixels: a receipt that cut its text to one
    // line would be shorter.
    EXPECT_GE(receipt->height(), int(16 + 2 * line));
    EXPECT_TRUE(receipt->bad());
    EXPECT_TRUE(matchesGoldens(host, folder, "receipt_long"));
}

TEST(EndedNotice, FourPlans) {
    const std::tuple<const char*, Agent, SessionStatus, ContinuePlan, bool> cases[] = {
        {"ended_reply_now", Agent::claude, SessionStatus::ended, ContinuePlan::replyNow, false},
        {"ended_needs_sign_in", Agent::codex, SessionStatus::finished, ContinuePlan::needsSignIn, true},
        {"ended_open_only", Agent::cursor, SessionStatus::idle, ContinuePlan::openOnly, false},
        {"ended_still_open", Agent::codex, SessionStatus::ended, ContinuePlan::stillOpen, false},
    };
    for (const auto& [name, agent, status, plan, saved] : cases) {
        Session s = chat(status);
        s.agent = agent;
        int opened = 0, connected = 0;
        auto* notice = new EndedNotice(s, plan, saved, [&] { ++opened; }, [&] { ++connected; });
        ChatBackdrop host(notice);
        EXPECT_TRUE(matchesGoldens(host, folder, name)) << name;
        // Every button is clicked, not just named ones, so one wired to a callback its plan does
        // not offer is caught as well. With replyNow both counts must stay 0, with needsSignIn
        // both reach 1, and the other two plans only open.
        for (auto* button : notice->findChildren<QAbstractButton*>()) QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(opened, plan == ContinuePlan::replyNow ? 0 : 1) << name;
        EXPECT_EQ(connected, plan == ContinuePlan::needsSignIn ? 1 : 0) << name;
    }
}

// Builds the same three-option question each time. canAnswer picks between a card that takes the
// answer and one that sends the user elsewhere; answered is left unset by the tests here, so their
// cards start without a reply.
QuestionCard::Model question(bool canAnswer, std::optional<QString> answered = std::nullopt) {
    return {QStringLiteral("Claude Code"), QStringLiteral("Claude Code is asking you a question"),
            AgentQuestion{"Which database should the tests use?", {"SQLite in memory", "Postgres in Docker", "Both"}},
            QStringLiteral("2m"), canAnswer, std::move(answered)};
}

// Matches the whole label and gives null when no button has it. The tests use the result directly,
// so they must ask for a label that the model holds.
QAbstractButton* option(QuestionCard& card, const QString& text) {
    for (auto* b : card.findChildren<QAbstractButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(QuestionCard, AnAnswerShowsAsSentOnlyWhenTheReplyWent) {
    // Stands for whether the reply got through. The callback captures it by reference, so the test
    // can let the first answer fail and the next succeed on the same card.
    bool accept = false;
    QStringList answers;
    QuestionCard card(question(true), [&](const QString& text) {
        answers << text;
        return accept;
    }, [] {});
    QTest::mouseClick(option(card, "Both"), Qt::LeftButton);
    // A refused reply leaves the card as it was: nothing recorded as sent, the options still live
    // and no "answered" label, so the user can try again.
    EXPECT_EQ(card.sent(), std::nullopt);
    EXPECT_TRUE(option(card, "Both")->isEnabled());
    EXPECT_FALSE(card.findChild<QLabel*>(QStringLiteral("answered")));

    accept = true;
    QTest::mouseClick(option(card, "SQLite in memory"), Qt::LeftButton);
    EXPECT_EQ(card.sent(), QString("SQLite in memory"));
    EXPECT_FALSE(option(card, "Both")->isEnabled());
    // The options are disabled once an answer is sent, and a disabled button ignores clicks. The
    // "Both" in the list below comes from the refused try, not from this click.
    QTest::mouseClick(option(card, "Both"), Qt::LeftButton);
    EXPECT_EQ(answers, (QStringList{"Both", "SQLite in memory"}));
    ASSERT_TRUE(card.findChild<QLabel*>(QStringLiteral("answered")));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("answered"))->text(), "You answered: SQLite in memory");
}

TEST(QuestionCard, Pictures) {
    ChatBackdrop open(new QuestionCard(question(true), [](const QString&) { return true; }, [] {}));
    EXPECT_TRUE(matchesGoldens(open, folder, "question_card"));
    int opened = 0;
    auto* elsewhere = new QuestionCard(question(false), [](const QString&) { return true; }, [&] { ++opened; });
    ChatBackdrop closed(elsewhere);
    EXPECT_TRUE(matchesGoldens(closed, folder, "question_card_elsewhere"));
    // Found by class, not by name, so the first QPushButton in this variant must be the one that
    // runs the open callback.
    QTest::mouseClick(elsewhere->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

TEST(ConfirmPill, ArmsThenRunsAndKeepsItsHelp) {
    ManualClock clock;
    // The pill's timeout runs on this scheduler, which the test never advances, so the pill cannot
    // disarm by itself between the two clicks.
    ManualScheduler scheduler{clock};
    int stopped = 0;
    ConfirmPill pill({QStringLiteral("stop.fill"), QStringLiteral("Stop"), QStringLiteral("Stop it?"), Palette::red(),
                      QStringLiteral("Stop it so it stops using tokens"), false},
                     [&] { ++stopped; }, nullptr, &scheduler);
    pill.resize(pill.sizeHint());
    // A separate pill that is never clicked is used for the picture, so the picture does not
    // depend on the state of the one under test.
    ChatBackdrop unarmedHost(new ConfirmPill({QStringLiteral("stop.fill"), QStringLiteral("Stop"), QStringLiteral("Stop it?"),
                                              Palette::red(), QStringLiteral("help"), false},
                                             [] {}, nullptr, &scheduler), 120);
    EXPECT_TRUE(matchesGoldens(unarmedHost, folder, "confirm_pill"));
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_TRUE(pill.armed());
    EXPECT_EQ(stopped, 0);
    QTest::mouseClick(&pill, Qt::LeftButton);
    EXPECT_FALSE(pill.armed());
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(pill.toolTip(), "Stop it so it stops using tokens");

}

TEST(ConfirmPill, ArmingSpringsDisarmingEasesAndAConfirmedTapSnapsBack) {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    int removed = 0;
    // This pill gets the manual clock besides the scheduler, so its animation can be compared with
    // the motion curve at exact moments.
    ConfirmPill compact({QStringLiteral("trash"), QStringLiteral("Remove"), QStringLiteral("Remove?"), Palette::red(),
                         QStringLiteral("Remove"), true},
                        [&] { ++removed; }, nullptr, &scheduler, &clock);
    EXPECT_EQ(compact.sizeHint(), QSize(26, 26));
    compact.resize(compact.sizeHint());
    QTest::mouseClick(&compact, Qt::LeftButton);
    EXPECT_TRUE(compact.armed());
    // The tap has started the animation but the clock has not moved, so the amount and the size
    // are still those at rest.
    EXPECT_EQ(compact.armAmount(), 0);
    EXPECT_EQ(compact.sizeHint(), QSize(26, 26));
    scheduler.advance(0.1);
    // The expected value comes from the pill's own curve: the test checks that the pill follows
    // it, not what shape it has.
    const double early = ConfirmPill::armMotion().progress(0.1);
    EXPECT_NEAR(compact.armAmount(), early, 1e-5);
    scheduler.advance(1.0);
    // Taken 1.1 s after the tap, when the spring has settled to within 0.001 of its end, and kept
    // to compare with while the pill closes.
    const int armedWidth = compact.sizeHint().width();
    {
        // Armed and at rest: widened to its question, filled and white.
        ManualClock clock2;
        ManualScheduler scheduler2{clock2};
        ChatBackdrop armed(new ConfirmPill({QStringLiteral("power"), QStringLiteral("End"), QStringLiteral("End it?"),
                                            Palette::muted(), QStringLiteral("help"), true},
                                           [] {}, nullptr, &scheduler2, &clock2),
                           120);
        QTest::mouseClick(armed.findChild<ConfirmPill*>(), Qt::LeftButton);
        scheduler2.advance(1.0);
        // Arming changed the pill's size hint. Activating the layout applies the new size now
        // instead of when the event loop next runs.
        armed.layout()->activate();
        EXPECT_TRUE(matchesGoldens(armed, folder, "confirm_pill_armed"));
    }
    EXPECT_GT(armedWidth, 60);
    EXPECT_NEAR(compact.armAmount(), 1, 1e-3);

    // Left alone it disarms 3 s after the tap, easing out over 0.2 s.
    scheduler.advance(1.9);
    // 0.1 + 1.0 + 1.9 puts the clock exactly 3.0 s after the tap, so a task due at the very end of
    // an advance must have run. The armed pill above has its own clock and adds nothing to this
    // sum.
    EXPECT_FALSE(compact.armed());
    scheduler.advance(0.1);
    // Halfway through the 0.2 s, the amount falls from 1 along the disarm curve, and the width
    // lies between the resting 26 and the armed width.
    EXPECT_NEAR(compact.armAmount(), 1 - ConfirmPill::disarmMotion().progress(0.1), 1e-5);
    EXPECT_GT(compact.sizeHint().width(), 26);
    EXPECT_LT(compact.sizeHint().width(), armedWidth);
    // 0.1 + 0.15 = 0.25 s is past the end of the easing, so the pill must be back at its resting
    // size.
    scheduler.advance(0.15);
    EXPECT_EQ(compact.sizeHint(), QSize(26, 26));

    // A confirming tap runs the action with the pill already at rest.
    QTest::mouseClick(&compact, Qt::LeftButton);
    // Well within the 3 s, so the next tap confirms instead of arming the pill anew.
    scheduler.advance(0.5);
    QTest::mouseClick(&compact, Qt::LeftButton);
    EXPECT_EQ(removed, 1);
    // The clock has not moved since the confirming tap, so an eased return would still read close
    // to 1 here.
    EXPECT_EQ(compact.armAmount(), 0);
    EXPECT_EQ(compact.sizeHint(), QSize(26, 26));
}

TEST(QuestionCard, OptionsFlowIntoRowsAndALongOneWrapsOntoTwoLinesAtMost) {
    QuestionCard::Model model = question(true);
    // The three short options fit in one row. The last is too long to share it and needs more than
    // two lines, so one card shows both the flow and the cut.
    model.question.options = {"Yes", "No", "Later",
                              "Rewrite the whole parser from scratch so that every error names its line and column, and "
                              "keep the old one for a release behind a switch"};
    auto* card = new QuestionCard(model, [](const QString&) { return true; }, [] {});
    ChatBackdrop host(card, ChatBackdrop::windowThread);
    host.show();
    // Handling one layout event can post another, so the queue is run several times before any
    // geometry is read.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QRect yes = option(*card, "Yes")->geometry();
    const QRect no = option(*card, "No")->geometry();
    const QRect later = option(*card, "Later")->geometry();
    EXPECT_EQ(yes.top(), no.top());
    EXPECT_EQ(no.top(), later.top());
    // QRect::right() is the last pixel inside, left + width - 1, so the 1 steps to the edge and
    // the 6 is the gap between options.
    EXPECT_EQ(no.left(), yes.right() + 1 + 6);
    QAbstractButton* longOne = nullptr;
    for (auto* b : card->findChildren<QAbstractButton*>())
        if (b->text().startsWith("Rewrite")) longOne = b;
    ASSERT_TRUE(longOne);
    EXPECT_GT(longOne->geometry().top(), yes.bottom());
    EXPECT_LE(longOne->width(), card->findChild<QWidget*>("questionOptions")->width());
    const double line = QFontMetricsF(uiFont(11.5, QFont::Medium)).lineSpacing();
    // The line spacing is fractional while widget heights are whole pixels, hence the tolerance of
    // 1.
    EXPECT_NEAR(longOne->height(), 2 * line + 12, 1.0) << "two lines, the rest cut";
    EXPECT_TRUE(matchesGoldens(host, folder, "question_card_flow"));
}

}  // namespace
}  // namespace quillaro::app
