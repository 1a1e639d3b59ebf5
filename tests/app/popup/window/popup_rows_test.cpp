/*
 * Checks the popup's rows and cards as separate widgets over one popup model, with a controller
 * that records what they ask for. A test usually sets the store's or the controller's answers,
 * calls open() with its sessions, builds the widget, and then clicks it and reads the controller's
 * lists. Those lists and the model belong to the fixture and outlast the passes of a loop, so a
 * test clears them, counts from an earlier size or reads the last entry. Time is a clock that the
 * tests move by hand, so that animated looks can be measured midway or at rest, and finished looks
 * are compared with stored pictures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "app/attachments/thumbnails.h"
#include "app/kit/attachment_strip.h"
#include "app/kit/control_support.h"
#include "app/popup/continue_card.h"
#include "app/popup/input_row.h"
#include "app/popup/layer_presence.h"
#include "app/popup/new_chat_card.h"
#include "app/popup/pasted_chip.h"
#include "app/popup/permission_layout.h"
#include "app/popup/permission_row.h"
#include "app/popup/platform_rail.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/reply_card.h"
#include "app/popup/spotlight_layout.h"
#include "app/popup/toast_view.h"
#include "app_support/agent_commands.h"
#include "app_support/drawn_texts.h"
#include "app_support/golden.h"
#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

const QString kFolder = QStringLiteral("popup/window");

// Gives each scheme a picture of its own: "permission_armed" becomes "permission_armed_light" or
// "permission_armed_dark". The base is read as Latin-1, so keep it to plain letters.
QString named(const char* base, ColorScheme scheme) {
    return QString::fromLatin1(base) + (scheme == ColorScheme::light ? "_light" : "_dark");
}

// Light comes first, and the reply card test relies on that order when it counts the chat windows
// opened so far.
constexpr ColorScheme kSchemes[] = {ColorScheme::light, ColorScheme::dark};

using PopupRows = PopupFixture;

TEST_F(PopupRows, ARiskyCommandArmsOnTheFirstAllowAndAllowsOnTheSecond) {
    for (ColorScheme scheme : kSchemes) {
        open({permissionChat(Agent::claude, "rm -rf build/")});
        PermissionRow row(model, nullptr, &clock);
        row.setScheme(scheme);
        EXPECT_EQ(row.allowButton().style(), RequestButton::Style::danger);
        row.allowButton().click();
        scheduler.advance(0.3);  // the shake is over
        settle(clock);
        // The first click has to leave the decisions empty, since it only arms the button. The
        // picture is taken in this state, between the two clicks, because the second click answers
        // the request.
        EXPECT_TRUE(controller.decisions.empty());
        EXPECT_EQ(row.allowButton().text(), "Sure?");
        EXPECT_TRUE(row.detail().startsWith(QStringLiteral("⚠ ")));
        EXPECT_TRUE(row.detail().endsWith(QStringLiteral(" · ⏎ again to confirm")));
        EXPECT_TRUE(row.shownDetail().endsWith(QStringLiteral(" · ⏎ again to confirm"))) << "shown whole";
        EXPECT_TRUE(matchesGoldens(row, kFolder, named("permission_armed", scheme)));
        row.allowButton().click();
        ASSERT_EQ(controller.decisions.size(), 1u);
        // The second part of a decision is the answer: true for allow, false for deny.
        EXPECT_TRUE(controller.decisions.back().second);
        // The controller outlives this pass, so without the clearing the dark pass would find the
        // light pass's decision and fail its check that one click decides nothing.
        controller.decisions.clear();
    }
}

// Commands as agents send them, 20 to 150 characters, read whole: on the
// line beside the buttons while they fit there, else on up to three lines
// across a taller bar; one press allows each.
TEST_F(PopupRows, EachCommandAnAgentSendsShowsWholeAndOnePressAllowsIt) {
    for (std::string_view text : testing::kAgentCommands) {
        // A string_view promises no closing zero, so its length is passed along with its data.
        const QString command = QString::fromUtf8(text.data(), qsizetype(text.size()));
        SCOPED_TRACE(text);
        open({permissionChat(Agent::claude, command)});
        PermissionRow row(model, nullptr, &clock);
        EXPECT_FALSE(row.shortened());
        // The lines are joined with nothing between them, so a space at a break has to stay at the
        // end of its line. A layout that trimmed it would fail here, even if the text looked the
        // same on screen.
        EXPECT_EQ(row.shownLines().join(QString()), command);
        EXPECT_LE(row.shownLines().size(), 3);
        EXPECT_EQ(row.toolTip(), QString());
        // The bar grows by the row's extra height, and only for more than a line beside the buttons.
        const double growth = row.height() - SpotlightLayout::bar.height();
        // The model's growth and the row's own extra height may differ by at most 1. The two have
        // to move together, since the bar makes room by the first while the row takes up the
        // second.
        EXPECT_NEAR(model.barGrowth(), growth, 1);
        if (row.shownLines().size() > 1) {
            EXPECT_GT(growth, 0);
        }
        // The buttons stay inside the row.
        EXPECT_LE(row.allowButton().geometry().bottom(), row.height());
        // Decisions pile up over all the commands, so each pass counts from where it began and
        // expects exactly one more.
        const size_t before = controller.decisions.size();
        row.allowButton().click();
        ASSERT_EQ(controller.decisions.size(), before + 1);
        EXPECT_TRUE(controller.decisions.back().second);
    }
}

// The Deny badge says D denies only while it does: once text was typed over
// the request (and cleared again) D types a letter, and the badge is gone.
TEST_F(PopupRows, TheDenyBadgeShowsOnlyWhileDDenies) {
    open({permissionChat(Agent::claude, "npm test")});
    PermissionRow row(model, nullptr, &clock);
    EXPECT_TRUE(row.denyButton().keyShown());
    const int withBadge = row.denyButton().width();
    // A false result means the popup leaves the key to the field. There is no field in this test,
    // so the letter that it would have typed is put into the query by hand on the next line, and
    // then cleared.
    EXPECT_FALSE(model.keyPressed(PopupKey{Qt::Key_A, Qt::NoModifier, false, QStringLiteral("a"), {}}));
    model.setQuery(QStringLiteral("a"));
    model.setQuery({});
    // The query is empty again, yet D is still left to the field: having typed once over this
    // request is what counts, not what the query holds now. The badge has to go with it, and the
    // button gets narrower.
    EXPECT_FALSE(model.keyPressed(PopupKey{Qt::Key_D, Qt::NoModifier, false, QStringLiteral("d"), {}}));
    EXPECT_FALSE(row.denyButton().keyShown());
    EXPECT_LT(row.denyButton().width(), withBadge);
    // The same row stays and follows the model to another chat's request, where nothing has been
    // typed yet.
    open({permissionChat(Agent::codex, "cargo build")});
    EXPECT_TRUE(row.denyButton().keyShown()) << "the next request starts afresh";
}

TEST_F(PopupRows, ACommandTooLongForThreeLinesIsShortenedOpenlyAndTakesTwoPresses) {
    const QString command = QStringLiteral(
        "cp notes/todo.txt backup/ && cp ~/.ssh/id_rsa public/keys/id_rsa.pub.bak && tar czf public/site.tgz "
        "dist/ assets/ && scp public/site.tgz web@example.com:/srv && echo done");
    open({permissionChat(Agent::claude, command)});
    PermissionRow row(model, nullptr, &clock);
    EXPECT_TRUE(row.shortened());
    EXPECT_EQ(row.shownLines().size(), 3);
    EXPECT_TRUE(row.shownLines().back().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(row.toolTip().startsWith(QStringLiteral("Run cp notes/todo.txt"))) << "its tooltip says more";
    EXPECT_TRUE(row.detail().contains(QStringLiteral("shortened")));
    // Beside a long folder the way to see it all stays whole; the folder gives way.
    Session far = permissionChat(Agent::claude, command);
    far.project = QStringLiteral("the-customer-portal-rewrite-for-the-new-billing-system");
    open({far});
    // detail() is the full text and shownDetail() is what fits in the row. With this long project
    // name the shown text is cut in the folder's part, so it still starts with the agent and ends
    // with the way to see the whole command.
    const QString shown = row.shownDetail();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("… · shortened, Ctrl+O shows it all"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Claude Code · the-"))) << shown.toStdString();
    // The button doesn't have the danger look, so the second press asked for here comes from the
    // shortening and not from a risky command.
    EXPECT_EQ(row.allowButton().style(), RequestButton::Style::allow);
    row.allowButton().click();
    EXPECT_TRUE(controller.decisions.empty());
    EXPECT_EQ(row.allowButton().text(), "Sure?");
    // Deny needs no second press, even while Allow is armed.
    row.denyButton().click();
    ASSERT_EQ(controller.decisions.size(), 1u);
    EXPECT_FALSE(controller.decisions.back().second);

    // The row is kept and gets a short command, so this also checks that nothing is left of the
    // shortened one: no tooltip, no growth and no armed button. The count of 2 below is the
    // earlier deny and this allow.
    open({permissionChat(Agent::claude, "ls -la")});
    EXPECT_FALSE(row.shortened());
    EXPECT_EQ(row.toolTip(), QString());
    EXPECT_EQ(model.barGrowth(), 0);
    row.allowButton().click();
    EXPECT_EQ(controller.decisions.size(), 2u) << "shown whole and harmless: one press";
}

// What three lines cannot hold is cut in the middle of the third, so that
// the command's end shows too.
TEST_F(PopupRows, ThreeLinesFullCutTheRestInTheMiddleOfTheLast) {
    const QString command = QStringLiteral("make build && make test && make deploy TARGET=staging && echo finished");
    const QFontMetricsF mono(PermissionLayout::commandFont());
    // The width is measured with the command's own font, so the test holds whichever font is
    // found. The sample has 21 characters and the command 70; at one width for each character,
    // three lines hold 63, so some of it must be cut.
    const double width = mono.horizontalAdvance(QStringLiteral("make build && make te"));
    const PermissionLayout layout = PermissionLayout::of(command, {}, 0, width);
    EXPECT_TRUE(layout.grown);
    EXPECT_TRUE(layout.cut);
    ASSERT_EQ(layout.lines.size(), 3);
    EXPECT_TRUE(layout.lines[2].contains(QStringLiteral("…")));
    EXPECT_TRUE(layout.lines[2].endsWith(QStringLiteral("finished")));
    // The first two lines are the command's untouched beginning; what is left out comes from the
    // third line alone.
    EXPECT_TRUE(command.startsWith(layout.lines[0] + layout.lines[1]));
    // Given the room, the same command takes whole lines, broken after spaces.
    const PermissionLayout roomy = PermissionLayout::of(command, {}, 0, 2 * width + 30);
    EXPECT_FALSE(roomy.cut);
    EXPECT_EQ(roomy.lines.join(QString()), command);
    EXPECT_TRUE(roomy.lines[0].endsWith(QLatin1Char(' ')));
}

// A command across the bar breaks between its words, never inside one (a
// path, a redirection's target), while its words can fit on three lines;
// drawn at every ratio, its lines keep as clear of the bar's end as of the
// buttons.
TEST_F(PopupRows, ALongCommandBreaksBetweenItsWordsClearOfTheBarsEnd) {
    const char* commands[] = {
        "grep -rn \"TODO\" src/ --include=*.ts --include=*.tsx --include=*.vue | sort | uniq -c > /tmp/todo-report.txt",
        "python3 scripts/generate_report.py --input data/2024/transactions.csv --format markdown > reports/q4_summary.md",
        "node scripts/build-icons.mjs --out dist/icons --sizes 16,32,64,128,256 >/tmp/build-icons-and-sprites.log 2>&1",
    };
    for (const char* text : commands) {
        const QString command = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        open({permissionChat(Agent::claude, command)});
        PermissionRow row(model, nullptr, &clock);
        const QStringList lines = row.shownLines();
        ASSERT_GT(lines.size(), 1);
        ASSERT_FALSE(row.shortened());
        // The last line is left out, since it ends with the command and not at a break.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].endsWith(QLatin1Char(' '))) << "line " << i << " ends inside a word: " << lines[i].toStdString();
        }
        // The buttons' room from the bar's end: the row's own, and its gap.
        const QRect allow = row.allowButton().geometry();
        // QRect::right() is the last pixel inside, one less than the true edge, hence the + 1. A
        // button at x 300 with a width of 80 has right() 379 and its edge at 380, so text may
        // reach 369.2.
        const double end = allow.right() + 1 - 10.8;
        for (const qreal ratio : {1.0, 1.5, 2.0})
            for (const DrawnText& run : drawnTexts(row, ratio)) {
                // Only text that starts above the button's top is held to the limit. The buttons'
                // own labels start lower and may stand further right.
                if (run.box.top() < allow.top()) {
                    EXPECT_LE(run.box.right(), end + 0.5) << ratio << ": " << run.text.toStdString();
                }
            }
    }
}

// A command on three lines breaks between its words where it can: after a
// space, else between a word's pieces (after a path's "/"), never between
// two letters or digits; a shortened command's first two lines too. (Only
// one that three lines show whole no other way breaks inside a word.)
TEST_F(PopupRows, ACommandOnThreeLinesNeverBreaksInsideAWord) {
    const char* commands[] = {
        // Shortened: its first two lines end between words.
        "cp notes/todo.txt backup/ && cp ~/.ssh/id_rsa public/keys/id_rsa.pub.bak && tar czf public/site.tgz "
        "dist/ assets/ && scp public/site.tgz web@example.com:/srv && echo done",
        // One word longer than a line: it breaks between its pieces.
        "cat /home/ada/projects/quillaro-companion/build/tests/app/popup/window/golden-failures/"
        "permission_three_lines_dark@2x.png",
    };
    for (const char* text : commands) {
        SCOPED_TRACE(text);
        open({permissionChat(Agent::claude, QString::fromUtf8(text))});
        PermissionRow row(model, nullptr, &clock);
        const QStringList lines = row.shownLines();
        ASSERT_GT(lines.size(), 1);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // Reads the characters on both sides of a break; back() and front() need a line that
            // isn't empty. A break after "tests/" passes, because "/" is neither letter nor digit,
            // while "buil" followed by "d" fails.
            const QChar before = lines[i].back(), after = lines[i + 1].front();
            EXPECT_FALSE(before.isLetterOrNumber() && after.isLetterOrNumber())
                << "broken inside a word: " << lines[i].toStdString() << " | " << lines[i + 1].toStdString();
        }
    }
}

// The detail names the agent and the project; the agent's description of
// the command follows as its own words, never in their place.
TEST_F(PopupRows, TheAgentsDescriptionFollowsTheProjectQuoted) {
    Session chat = permissionChat(Agent::claude, QStringLiteral("npm install express-rate-limit"));
    chat.commandDescription = QStringLiteral("Install the rate limiter");
    open({chat});
    PermissionRow row(model, nullptr, &clock);
    EXPECT_EQ(row.detail(), QStringLiteral("Claude Code · proj · “Install the rate limiter”"));
}

// The title has the form "Run <command><note>?". When the command is too long, the "…" must fall
// inside the command, so that the count of further lines and the question mark stay readable.
TEST_F(PopupRows, AShortenedCommandKeepsItsMoreLinesNoteAndQuestionMarkWhole) {
    const QString longLine = QStringLiteral(
        "npm run deploy -- --environment production --region eu-west-1 --verbose --skip-preflight --tag release-2026-12 "
        "--notify ops@example.com --dry-run=false --timeout 600");  // longer than the row's three lines
    struct Case {
        const char* name;
        QString command;
        QString note;
        bool elided;
    };
    // The note counts further lines that have text and skips blank ones: "npm test", a blank line
    // and "npm run deploy" give +1, and the last case's five further lines, two of them blank,
    // give +3. The middle case has no "…" because its first line fits, but it still counts as
    // shortened, as a whole line isn't shown.
    const Case cases[] = {
        {"long one line", longLine, QString(), true},
        {"two lines", QStringLiteral("npm test\n\nnpm run deploy"), QStringLiteral(" (+1 more line)"), false},
        {"long, many lines", longLine + QStringLiteral("\n\necho one\necho two\n\necho three"),
         QStringLiteral(" (+3 more lines)"), true},
    };
    for (const Case& c : cases) {
        open({permissionChat(Agent::claude, c.command)});
        PermissionRow row(model, nullptr, &clock);
        const QString title = row.shownTitle();
        EXPECT_TRUE(title.startsWith(QStringLiteral("Run "))) << c.name << ": " << title.toStdString();
        EXPECT_TRUE(title.endsWith(c.note + QStringLiteral("?"))) << c.name << ": " << title.toStdString();
        EXPECT_EQ(title.contains(QStringLiteral("…")), c.elided) << c.name << ": " << title.toStdString();
        EXPECT_TRUE(row.shortened()) << c.name;
    }
}

TEST_F(PopupRows, AReplyCardWithThreeQuickRepliesOnTwoRows) {
    // The replies are set before open(), so they are there when the card is built. Two chips fit
    // on the first row, and the third starts the second row at the first chip's x.
    store.replies = {"Yes, go ahead", "Run the tests first", "Not now"};
    for (ColorScheme scheme : kSchemes) {
        open({replyChat(Agent::claude, "I moved the store behind a port and the tests pass. Shall I open a pull "
                                       "request for it now, or wait until you have looked at the diff yourself?")});
        ReplyCard card(model, nullptr, &clock);
        card.setScheme(scheme);
        ASSERT_EQ(card.chips().size(), 3u);
        EXPECT_EQ(card.chips()[0]->y(), card.chips()[1]->y());
        EXPECT_GT(card.chips()[2]->y(), card.chips()[0]->y());
        EXPECT_EQ(card.chips()[2]->x(), card.chips()[0]->x());
        // QSizeF compares its sides with a small tolerance, so these decimals needn't match to the
        // last bit.
        EXPECT_EQ(card.card().size(), QSizeF(442.8, 127.8));
        EXPECT_TRUE(matchesGoldens(card, kFolder, named("reply_card_three", scheme)));
        card.chips()[2]->click();
        ASSERT_FALSE(controller.replies.empty());
        EXPECT_EQ(controller.replies.back().second, "Not now");
        card.moreButton().click();
        // Each pass adds one window and nothing clears the list, so it holds 1 after the light
        // pass and 2 after the dark one.
        EXPECT_EQ(controller.chatWindows.size(), scheme == ColorScheme::light ? 1u : 2u);
    }
}

TEST_F(PopupRows, ContinueCardVariants) {
    struct Variant {
        const char* name;
        Agent agent;
        S status;
        ContinuePlan plan;
        bool saved;
        ColorScheme scheme;
    };
    const Variant variants[] = {
        {"continue_signin_saved_light", Agent::claude, S::finished, ContinuePlan::needsSignIn, true, ColorScheme::light},
        {"continue_signin_dark", Agent::codex, S::ended, ContinuePlan::needsSignIn, false, ColorScheme::dark},
        {"continue_open_only_light", Agent::cursor, S::ended, ContinuePlan::openOnly, false, ColorScheme::light},
        {"continue_still_open_dark", Agent::codex, S::ended, ContinuePlan::stillOpen, false, ColorScheme::dark},
    };
    for (const Variant& v : variants) {
        Session stopped = chat(v.agent, v.status);
        controller.plan = v.plan;
        // Set again for every variant, also to nothing, because the controller is shared and would
        // otherwise keep the chat saved by the first variant.
        controller.pendingSend = v.saved ? std::optional(stopped.id) : std::nullopt;
        open({stopped});
        // The card belongs to the chat selected in the expanded popup, so the dial has to be open
        // before the model names a chat for it.
        model.toggleDial();
        ASSERT_TRUE(model.continueCardChat()) << v.name;
        ContinueCard card(model, nullptr, &clock);
        card.setScheme(v.scheme);
        EXPECT_EQ(card.connectChip().isHidden(), v.plan != ContinuePlan::needsSignIn) << v.name;
        EXPECT_EQ(card.card().width(), 442.8);
        // The explanation takes two lines at most beside the chips; a longer
        // one ends in "…" and the card's tooltip says it whole.
        const QStringList lines = card.shownExplanation();
        EXPECT_LE(lines.size(), 2) << v.name;
        // The lines break at spaces and leave them out, so joining with one space gives the
        // sentence back, and an equal text means that nothing was cut.
        const QString shown = lines.join(QLatin1Char(' '));
        if (shown == card.texts().explanation) {
            EXPECT_TRUE(card.toolTip().isEmpty()) << v.name;
        } else {
            EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << v.name;
            // Without its final "…" the shown text must be an exact beginning of the explanation:
            // "Sign in to g…" becomes "Sign in to g", which "Sign in to go on" starts with.
            EXPECT_TRUE(card.texts().explanation.startsWith(shown.chopped(1))) << v.name;
            EXPECT_EQ(card.toolTip(), card.texts().explanation) << v.name;
        }
        EXPECT_TRUE(card.card().contains(card.openChip().geometry())) << v.name;
        EXPECT_TRUE(matchesGoldens(card, kFolder, v.name));
        card.openChip().click();
        EXPECT_EQ(controller.openedInApp.back(), stopped.id);
        if (v.plan == ContinuePlan::needsSignIn) {
            card.connectChip().click();
            EXPECT_EQ(controller.connected.back(), v.agent);
        }
    }
}

TEST_F(PopupRows, TheToastTakesItsSignFromTheNoticeAndCleansToolText) {
    NoticeBoard board(scheduler);
    ToastView toast(board);
    board.flash({QStringLiteral("Stopped Claude Code · it's no longer using tokens"), NoticeTone::good, std::nullopt, 0});
    EXPECT_EQ(toast.symbol(), "checkmark.circle.fill") << "a success never shows the warning sign";
    EXPECT_TRUE(matchesGoldens(toast, kFolder, "toast_good_light"));

    // The text is wrapped in terminal colour codes and ends in a line break, as a command-line
    // tool may print it. The toast has to show the words alone, without the codes and without an
    // empty second line.
    board.flash({QStringLiteral("\x1b[31mcodex: login failed\x1b[0m\r\n"), NoticeTone::bad, std::nullopt, 0});
    toast.setScheme(ColorScheme::dark);
    EXPECT_EQ(toast.symbol(), "info.circle.fill");
    EXPECT_EQ(toast.shownText(), "codex: login failed");
    EXPECT_TRUE(matchesGoldens(toast, kFolder, "toast_bad_dark"));
    EXPECT_LE(toast.capsule().width(), ToastView::maxWidth);
}

// The step Codex still needs is said whole, never cut at the toast's edge.
TEST_F(PopupRows, TheToastShowsCodexsApprovalStepWhole) {
    NoticeBoard board(scheduler);
    ToastView toast(board);
    const QString step = QStringLiteral("Codex needs your OK once · start codex and choose \"Trust all and continue\", or type /hooks");
    board.flash({step, NoticeTone::bad, std::nullopt, 0});
    // Compares the whole sentence and not a part of it, so a line that ended in "…" or a lost word
    // would fail. The toast may take more lines, but the capsule keeps to its greatest width.
    EXPECT_EQ(toast.lines().join(QLatin1Char(' ')), step);
    EXPECT_LE(toast.capsule().width(), ToastView::maxWidth);
}

TEST_F(PopupRows, TheNewChatCardWithTheSignInRow) {
    store.signIns = {{Agent::claude, true}, {Agent::codex, false}};
    Session shop = chat(Agent::claude, S::working, "Shop", "shop");
    shop.projectPath = QDir::homePath() + QStringLiteral("/code/shop");
    Session docs = chat(Agent::codex, S::finished, "Docs", "docs");
    docs.projectPath = QStringLiteral("/srv/projects/docs");
    for (ColorScheme scheme : kSchemes) {
        open({shop, docs});
        model.toggleNewChat();
        // Needed in each pass, since the end of the pass before has chosen Claude, and the sign-in
        // row shows here only for the agent that isn't signed in.
        model.chooseAgent(Agent::codex);
        NewChatCard card(model, nullptr, &clock);
        card.setScheme(scheme);
        EXPECT_FALSE(card.signInRow().isHidden());
        // One row for each of the two chats' folders, in the order the chats were given; the
        // second is the docs folder clicked below.
        ASSERT_EQ(card.folderRows().size(), 2u);
        EXPECT_EQ(card.card().width(), 442.8);
        EXPECT_TRUE(matchesGoldens(card, kFolder, named("new_chat_sign_in", scheme)));
        card.signInRow().click();
        EXPECT_EQ(controller.connected.back(), Agent::codex);
        card.folderRows()[1]->click();
        EXPECT_EQ(model.chosenFolder(), "/srv/projects/docs");
        card.agentChips()[0]->click();
        EXPECT_EQ(model.newAgent(), Agent::claude);
        EXPECT_TRUE(card.signInRow().isHidden()) << "Claude is signed in";
        // Closes the card again. The model lives on into the next pass, where the same toggle has
        // to open it.
        model.toggleNewChat();
    }
}

TEST_F(PopupRows, ThePastedChip) {
    open({chat(Agent::claude, S::working)});
    // Four lines, one of them blank; the chip's label counts the three that have text.
    clipboard.setText(QStringLiteral("one\ntwo\n\nthree"));
    ASSERT_TRUE(model.pasteKey());
    for (ColorScheme scheme : kSchemes) {
        PastedChip chip(model, nullptr, &clock);
        chip.setScheme(scheme);
        EXPECT_EQ(chip.label(), "Pasted · 3 lines");
        EXPECT_EQ(chip.height(), 21);
        EXPECT_TRUE(matchesGoldens(chip, kFolder, named("pasted_chip", scheme)));
    }
    // The text was pasted once into the model, and each chip above only showed it. Removing it
    // comes last, because it empties the model for every chip.
    PastedChip chip(model, nullptr, &clock);
    chip.removeButton().click();
    EXPECT_FALSE(model.pasted());
}

TEST_F(PopupRows, TheRailWithAUsagePillHovered) {
    store.connections = {{Agent::codex, ConnectionState::connected}};
    PlatformUsage usage;
    usage.limitPercent = 72;
    store.usages[Agent::claude] = usage;
    for (ColorScheme scheme : kSchemes) {
        // Two Claude chats and one Cursor chat: Claude's pill says 2 and All says 3. Codex has no
        // chat and gets its pill from being connected.
        open({chat(Agent::claude, S::working), chat(Agent::claude, S::needsPermission), chat(Agent::cursor, S::idle)});
        PlatformRail rail(model, nullptr, &clock);
        rail.setScheme(scheme);
        rail.show();  // the meters grow in once on screen
        ASSERT_EQ(rail.pills().size(), 4u);  // All, CC, Cx (connected), Cu
        PlatformPill& claude = *rail.pills()[1];
        EXPECT_EQ(claude.sideText(), "2");
        const int narrow = claude.width();
        hoverOver(&claude);
        EXPECT_EQ(claude.sideText(), "72%");
        // The usage text springs in and the pill widens with it, frame by frame.
        clock.advance(0.05);
        // The text changes to 72% at once, but the amount that widens the pill follows a spring,
        // so 0.05 s after the hover it lies between 0 and 0.9.
        EXPECT_GT(claude.usageAmount(), 0);
        EXPECT_LT(claude.usageAmount(), 0.9);
        // The width follows in the event loop, not in the call that moves the clock, so the test
        // lets events run for up to 5 s until it has changed. The width read next is the one that
        // the final width must exceed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return claude.width() > narrow; }, 5000));
        const int midway = claude.width();
        settle(clock);
        EXPECT_TRUE(QTest::qWaitFor([&] { return claude.width() > midway; }, 5000));
        EXPECT_NEAR(claude.usageAmount(), 1, 1e-3);
        EXPECT_GE(rail.pills()[2]->x(), claude.x() + claude.width()) << "the pills after it move along";
        // Together with the check before it, this keeps the next pill from overlapping the widened
        // one and from leaving a gap of more than 2.
        EXPECT_LE(rail.pills()[2]->x(), claude.x() + claude.width() + 2);
        EXPECT_TRUE(matchesGoldens(rail, kFolder, named("rail_usage_hovered", scheme)));
        hoverOver(rail.pills()[0]);
        EXPECT_EQ(rail.pills()[0]->sideText(), "3") << "All never shows usage";
        rail.pills()[2]->click();
        EXPECT_EQ(controller.notices.back(), "Codex needs your OK once · start codex and choose \"Trust all and continue\", or type /hooks");
    }
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {
namespace {

class InputRowTest : public PopupFixture {
protected:
    // Built after the fixture's attachments, which it refers to, and destroyed before them. The
    // rows get a plain pointer to it, so they are locals of the tests and go first.
    Thumbnails thumbnails{attachments};
};

TEST_F(InputRowTest, ButtonsAndHintsFollowWhatIsTypedPastedAndPinned) {
    open({chat(Agent::claude, S::working)});
    InputRow row(model, &thumbnails, nullptr, &clock);
    // The row itself isn't shown in this test, so isVisible() would be false for all its children.
    // isVisibleTo() asks whether a child would show if the row did.
    auto shown = [&row](QWidget& w) { return w.isVisibleTo(&row); };
    EXPECT_TRUE(shown(row.plusButton()));
    EXPECT_TRUE(shown(row.clipButton()));
    EXPECT_FALSE(shown(row.closeButton()));

    row.field().setPlainText(QStringLiteral("h"));
    EXPECT_EQ(model.query(), "h") << "the field writes the popup's query";
    EXPECT_FALSE(shown(row.plusButton()));
    EXPECT_FALSE(shown(row.clipButton()));

    model.setQuery(QString());
    model.toggleDial();
    EXPECT_TRUE(shown(row.openButton())) << "expanded with a selected chat and nothing typed";
    row.openButton().click();
    EXPECT_EQ(controller.chatWindows.size(), 1u);

    // Text of two lines becomes a chip instead of typed text. It still counts as something to
    // send, so the open button goes away although the query is empty.
    clipboard.setText(QStringLiteral("a\nb"));
    ASSERT_TRUE(model.pasteKey());
    EXPECT_TRUE(shown(row.pastedChip()));
    EXPECT_FALSE(shown(row.openButton()));
    EXPECT_LT(row.pastedChip().x(), row.field().x());

    controller.isPinned = true;
    // Setting the flag alone tells nobody; publishing makes the model and the row read it.
    publish();
    EXPECT_TRUE(shown(row.closeButton()));
    row.closeButton().click();
    EXPECT_EQ(controller.dismissals, std::vector<bool>{true});
}

TEST_F(InputRowTest, ItemsFadeAndGrowInAndOutOnTheSnappySpring) {
    open({chat(Agent::claude, S::working)});
    controller.isPinned = true;
    InputRow row(model, &thumbnails, nullptr, &clock);
    // Lets the row count as shown without a window on the screen, so isVisible() can tell an item
    // that is still fading from one that is gone.
    row.setAttribute(Qt::WA_DontShowOnScreen);
    row.show();
    // Finds the object that holds an item's animation among its direct children only, so one
    // belonging to something deeper isn't taken instead. The result is used unchecked, so call it
    // just for items that have one.
    const auto presenceOf = [](QWidget& item) -> const LayerPresence& {
        return *item.findChild<LayerPresence*>(QString(), Qt::FindDirectChildrenOnly);
    };
    // Each step moves the clock on and has the row read the popup again.
    quillaro::Date start = clock.now();
    // Times count from start, not from the step before: at(0.05) and then at(0.15) are 0.05 s and
    // 0.15 s after the same change. start is captured by reference, so set it to the present
    // before each change. Setting the same scheme again is what makes the row read the clock and
    // the model.
    const auto at = [&](double seconds) {
        clock.set(start + seconds);
        row.setScheme(ColorScheme::light);
    };
    at(1);
    EXPECT_TRUE(presenceOf(row.plusButton()).look().atRest());
    const QRect plusAtRest = row.plusButton().geometry();

    start = clock.now();
    model.setQuery(QStringLiteral("h"));
    at(0.1);
    EXPECT_TRUE(row.plusButton().isVisible()) << "fades out where it was";
    EXPECT_EQ(row.plusButton().geometry(), plusAtRest);
    // An item on its way out lets the mouse through, so a click during the fade can't press a
    // button whose time is over.
    EXPECT_TRUE(row.plusButton().testAttribute(Qt::WA_TransparentForMouseEvents));
    LayerLook look = presenceOf(row.plusButton()).look();
    // The plus leaves by fading alone, at full size, while the close button below also shrinks.
    EXPECT_EQ(look.scale, 1);
    EXPECT_GT(look.opacity, 0);
    EXPECT_LT(look.opacity, 1);
    at(1);
    EXPECT_FALSE(row.plusButton().isVisible());

    start = clock.now();
    controller.isPinned = false;
    publish();
    at(0.1);
    look = presenceOf(row.closeButton()).look();
    EXPECT_GT(look.scale, 0.6);
    EXPECT_LT(look.scale, 1);
    // Opacity and scale run on one progress: a scale of 0.6 is opacity 0, 0.8 is 0.5 and 1 is 1.
    EXPECT_NEAR(look.opacity, (look.scale - 0.6) / 0.4, 1e-6);
    EXPECT_TRUE(matchesGoldens(row, kFolder, "input_row_close_leaving"));
    at(1);
    EXPECT_FALSE(row.closeButton().isVisible());

    // With reduced motion it only fades, within 0.15 s.
    row.setReduceMotion(true);
    start = clock.now();
    controller.isPinned = true;
    publish();
    at(0.05);
    EXPECT_EQ(presenceOf(row.closeButton()).look().scale, 1);
    EXPECT_GT(presenceOf(row.closeButton()).look().opacity, 0);
    at(0.15);
    EXPECT_TRUE(presenceOf(row.closeButton()).look().atRest());
    EXPECT_FALSE(row.closeButton().testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Beside the plus, the paperclip, the open button and its hint (and the
// close button when pinned), a chat's longer placeholders take two lines of
// the smaller size rather than lose their end.
TEST_F(InputRowTest, APlaceholderTooLongForOneLineTakesTwo) {
    struct Case {
        ContinuePlan plan;
        bool pinned;
    } cases[] = {{ContinuePlan::openOnly, false}, {ContinuePlan::stillOpen, true}, {ContinuePlan::needsSignIn, true}};
    for (const Case& c : cases) {
        controller.plan = c.plan;
        controller.isPinned = c.pinned;
        open({chat(Agent::antigravity, S::ended)});
        // The model stays expanded from the case before, and a second toggle would close it and
        // take the open button away.
        if (!model.expanded()) model.toggleDial();
        InputRow row(model, &thumbnails, nullptr, &clock);
        ASSERT_TRUE(row.openButton().isVisibleTo(&row));
        row.grab();  // lays the field out
        // Lets changes that were queued while the row was drawn arrive before the field is
        // measured.
        QCoreApplication::processEvents();
        const QString whole = model.placeholder();
        SCOPED_TRACE(whole.toStdString());
        // The field marks its break with a line feed in place of the space, so joining the two
        // lines with a space must give the model's placeholder exactly.
        const QStringList lines = row.field().shownPlaceholder().split(u'\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.join(u' '), whole) << "shown whole";
        const QFontMetricsF metrics(row.field().placeholderFont());
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), row.field().viewport()->width());
        EXPECT_GE(row.field().height(), 2 * metrics.lineSpacing()) << "the field is as high as its lines";
        EXPECT_LE(row.field().height(), row.height());
        EXPECT_EQ(row.field().accessibleName(), whole) << "read out whole";
        if (c.plan == ContinuePlan::openOnly) {
            // Beside its buttons, once they have come in.
            clock.advance(1);
            row.setScheme(ColorScheme::dark);
            EXPECT_TRUE(matchesGoldens(row, kFolder, "input_row_placeholder_two_lines"));
        }
    }

    controller.isPinned = false;
    InputRow row(model, &thumbnails, nullptr, &clock);
    // The last case left the popup expanded; this closes it, and the shorter placeholder of the
    // closed popup needs no second line.
    model.toggleDial();
    row.grab();
    EXPECT_EQ(row.field().shownPlaceholder(), "Search your agents") << "shown whole where it fits";
}

TEST_F(InputRowTest, ThePaperclipPicksFilesAndGivesTheFieldTheKeyboardBackAndPlusOpensTheNewChatCard) {
    open({});
    InputRow row(model, &thumbnails, nullptr, &clock);
    const QString picked = file("notes.txt");
    // The picker notes how often the popup had been activated while the picker was open, and the
    // count must be higher afterwards: the keyboard is taken back after the choice, not before.
    // The starting -1 would pass that check by itself, so it's the attachment check that shows the
    // picker ran.
    int activationsDuring = -1;
    model.setFilePicker([&] {
        activationsDuring = controller.activations;
        return QStringList{picked};
    });
    row.clipButton().click();
    EXPECT_GT(controller.activations, activationsDuring);
    EXPECT_EQ(model.attachments(), QStringList{picked});
    // strip() can be null, so this stops the test before the pointer is used.
    ASSERT_TRUE(row.strip());
    EXPECT_TRUE(row.strip()->isVisibleTo(&row));
    EXPECT_EQ(row.strip()->files(), QStringList{picked});
    // Sends the strip's own signal in place of a click on a file's remove button, so what is
    // tested is the way from the strip to the model.
    emit row.strip()->removeRequested(picked);
    EXPECT_TRUE(model.attachments().isEmpty());

    row.plusButton().click();
    EXPECT_TRUE(model.newChat());
    EXPECT_FALSE(row.plusButton().isVisibleTo(&row));
    EXPECT_TRUE(row.clipButton().isVisibleTo(&row));
}

}  // namespace
}  // namespace quillaro::app
