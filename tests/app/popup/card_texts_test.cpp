/*
 * Pins the words a chat's cards, ring caption, sign-in row, paste label and toasts show, as
 * literal strings, so a change of wording has to be made here as well. The chats are built from an
 * agent and a status, and some get a let-go notice set on them afterwards. That notice feeds both
 * the continue card and the ring caption, which have to agree on calling the chat paused.
 */
#include <gtest/gtest.h>

#include "app/popup/card_texts.h"
#include "app/popup/dial_entry.h"
#include "app/popup/ring_layout.h"
#include "app_support/qt_printing.h"
#include "popup_chats.h"

namespace quillaro::app {
namespace {

using namespace popup_test;
using S = SessionStatus;

// The plan decides most of the card. With needsSignIn the title is the same for a finished and an
// idle chat, and the saved flag picks the explanation. With stillOpen the title says where the
// chat is open, although its status is ended.
TEST(CardTexts, ContinueCardByPlanStatusAndSavedMessage) {
    struct Case {
        Agent agent;
        S status;
        ContinuePlan plan;
        bool saved;
        QString symbol, title, explanation, connect, open;
    };
    // An empty connect text is expected for the plans that signing in would not help: openOnly and
    // stillOpen.
    const Case cases[] = {
        {Agent::cursor, S::ended, ContinuePlan::openOnly, false, "moon.zzz.fill", "This chat has ended",
         "Cursor can't restart its chats from Quillaro yet. Open it to carry on where you stopped.", "",
         "Open Cursor"},
        {Agent::claude, S::finished, ContinuePlan::needsSignIn, true, "pause.circle.fill", "This chat is paused",
         "Your message is saved. Sign in on this computer to send it.", "Sign in to Claude", "Open terminal"},
        {Agent::codex, S::idle, ContinuePlan::needsSignIn, false, "pause.circle.fill", "This chat is paused",
         "A reply starts a new run: sign in on this computer, or use a terminal.", "Sign in to Codex",
         "Open terminal"},
        {Agent::codex, S::ended, ContinuePlan::stillOpen, false, "moon.zzz.fill", "This chat is open in Codex",
         "Codex is still holding this chat, so Quillaro can't add to it. Reply there. Quillaro answers only while "
         "it's waiting for you.",
         "", "Open terminal"},
    };
    for (const Case& c : cases) {
        const auto card = CardTexts::continueCard(chat(c.agent, c.status), c.plan, c.saved);
        EXPECT_EQ(card.symbol, c.symbol) << c.title.toStdString();
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.explanation, c.explanation);
        EXPECT_EQ(card.connectTitle, c.connect);
        EXPECT_EQ(card.saved, c.saved);
        EXPECT_EQ(card.openTitle, c.open);
    }
}

// A chat let go by a quit says so first, whatever the sign-in check found
// (a Claude that runs on an API key reads as signed out here).
TEST(CardTexts, AChatLetGoByAQuitSaysWhatHappenedAndWhatToDo) {
    Session letGo = chat(Agent::claude, S::finished);
    letGo.letGoNotice = QStringLiteral("Quillaro quit \u2014 Claude Code was let go");
    const auto card = CardTexts::continueCard(letGo, ContinuePlan::needsSignIn, false);
    // The notice is taken word for word and ". Carry on in a terminal." is put after it, so the
    // notice itself must not end in a full stop.
    EXPECT_EQ(card.explanation, "Quillaro quit \u2014 Claude Code was let go. Carry on in a terminal.");
    // The notice changes the explanation but leaves both buttons as they are for a plain
    // needsSignIn card.
    EXPECT_EQ((QStringList{card.openTitle, card.connectTitle}), (QStringList{"Open terminal", "Sign in to Claude"}));
    // A message kept for the chat still says where it waits.
    EXPECT_EQ(CardTexts::continueCard(letGo, ContinuePlan::needsSignIn, true).explanation,
              "Your message is saved. Sign in on this computer to send it.");
}

// After a restart, a chat let go by the quit reads the same on its ring card
// as under the bar: paused, whether its turn had ended or it was asking.
TEST(CardTexts, AChatLetGoByAQuitReadsPausedOnItsRingCardAsOnItsCard) {
    const SpotTheme theme{ColorScheme::dark};
    // Both statuses must give the same words, since the notice outranks the status in the caption.
    for (S status : {S::finished, S::idle}) {
        Session letGo = chat(Agent::claude, status);
        letGo.letGoNotice = QStringLiteral("Quillaro quit \u2014 Claude Code was let go");
        QString caption;
        // The caption comes in several pieces, so their texts are joined before comparing. The
        // theme is needed for the call but plays no part in what is checked.
        for (const auto& piece : RingLayout::caption(DialEntry::chat(letGo), theme)) caption += piece.text;
        EXPECT_EQ(caption, QStringLiteral("Claude Code \u00B7 Paused"));
        EXPECT_EQ(CardTexts::continueCard(letGo, ContinuePlan::needsSignIn, false).title, "This chat is paused");
    }
    // A chat that finished on its own still says so.
    QString caption;
    // The inner chat() is the helper that builds a session, and DialEntry::chat makes a ring entry
    // of it. This session has no notice, so its finished status shows through.
    for (const auto& piece : RingLayout::caption(DialEntry::chat(chat(Agent::claude, S::finished)), theme))
        caption += piece.text;
    EXPECT_EQ(caption, QStringLiteral("Claude Code \u00B7 Finished"));
}

TEST(CardTexts, SignInRowNamesTheOwnerOfTheSignInPage) {
    EXPECT_EQ(CardTexts::signInTitle(Agent::codex), "Codex isn't signed in for Quillaro yet");
    EXPECT_EQ(CardTexts::signInButton(Agent::claude), "Sign in to Claude");
    // The page's owner can differ from the agent's name, as it does for codex, so this note can't
    // be put together from the name used in signInTitle.
    EXPECT_EQ(CardTexts::signInNote(Agent::codex), "You sign in on OpenAI's own page. Quillaro never sees your login.");
    EXPECT_EQ(CardTexts::signInNote(Agent::claude), "You sign in on Claude's own page. Quillaro never sees your login.");
}

TEST(CardTexts, PastedLabel) {
    EXPECT_EQ(CardTexts::pastedLabel(1), "Pasted · 1 line");
    // Zero takes the plural; the singular is for exactly one line.
    EXPECT_EQ(CardTexts::pastedLabel(0), "Pasted · 0 lines");
}

TEST(CardTexts, ToastTextDropsEscapesAndControlsAndIsCapped) {
    // The colour sequences go as a whole, not just their escape character, and the line break of
    // two characters becomes a single space.
    EXPECT_EQ(CardTexts::toastText("\x1b[31mError:\x1b[0m not\r\nsigned in\x07"), "Error: not signed in");
    // A link sequence may end in escape and backslash or in a bell character. Both endings are
    // used here, and the address inside has to vanish with the sequence.
    EXPECT_EQ(CardTexts::toastText("\x1b]8;;http://x\x1b\\link\x1b]8;;\x07 text"), "link text");
    // The direction override and the null character are dropped without leaving a space, so "evil"
    // and "txt.exe" join up. The two spaces before "done" shrink to one and the last one is
    // trimmed.
    EXPECT_EQ(CardTexts::toastText(QStringLiteral("evil\u202Etxt.exe") + QChar(0) + QStringLiteral("  done ")),
              "eviltxt.exe done");
    const QString long160(160, QLatin1Char('a'));
    EXPECT_EQ(CardTexts::toastText(long160), long160);
    // The limit of 160 includes the ellipsis: 161 characters become 159 letters and the "…". A
    // text of exactly 160 stays whole.
    const QString shown = CardTexts::toastText(long160 + QStringLiteral("b"));
    EXPECT_EQ(shown.size(), 160);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("a…")));
}

}  // namespace
}  // namespace quillaro::app
