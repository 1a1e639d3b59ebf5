/*
 * Checks, as tables of cases, the rules for replying to a chat. First comes the plan, chosen from
 * the chat's state before anything is sent; then the outcome of the service's answer, which
 * decides the notice shown and whether the typed text is kept. The functions work from their
 * arguments alone, so no store, clock or queue is set up.
 */
#include "app/store/chat_replies.h"

#include <gtest/gtest.h>

#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

using ChatReplies::ContinuePlan;

TEST(ChatReplies, ThePlanOfAChat) {
    struct Case {
        const char* name;
        Agent agent;
        SessionStatus status;
        bool running;
        bool continuable;
        // Three values: unset means that nobody knows yet. For a chat that is over but
        // continuable, only a definite false asks for a sign-in; unset goes ahead like true.
        std::optional<bool> signedIn;
        ContinuePlan plan;
    };
    // The first row is neither running, continuable nor signed in, and still gets replyNow,
    // because a chat waiting for a reply needs none of these. In the Codex row a running agent
    // outweighs both a continuable chat and a valid sign-in.
    const Case cases[] = {
        {"live", Agent::cursor, SessionStatus::waitingReply, false, false, false, ContinuePlan::replyNow},
        {"over, not continuable", Agent::cursor, SessionStatus::finished, false, false, {}, ContinuePlan::openOnly},
        {"Codex still open", Agent::codex, SessionStatus::idle, true, true, true, ContinuePlan::stillOpen},
        {"signed out", Agent::claude, SessionStatus::ended, false, true, false, ContinuePlan::needsSignIn},
        {"signed in", Agent::claude, SessionStatus::finished, false, true, true, ContinuePlan::replyNow},
        {"sign-in unknown", Agent::claude, SessionStatus::finished, false, true, {}, ContinuePlan::replyNow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session chat;
        chat.agent = c.agent;
        chat.status = c.status;
        chat.agentRunning = c.running;
        EXPECT_EQ(ChatReplies::continuePlan(chat, c.continuable, c.signedIn), c.plan);
    }
}

TEST(ChatReplies, EachAnswerOfTheServiceAndWhatBecomesOfTheText) {
    const UUID chat = UUID::random();
    struct Case {
        ReplyResult result;
        QString text;
        bool handed, kept, signedOut;
    };
    // The three cannotContinue rows differ only in their reason text, and each has its own
    // outcome: the sign-in reason keeps the text, the still-open reason is reworded, and the last
    // is shown as it came. New wording for the first two reasons has to be matched in ChatReplies.
    const Case cases[] = {
        {ReplyResult::sent(), "Sent to Codex", true, false, false},
        {ReplyResult::continuing(), "Sending to Codex…", true, false, false},
        {ReplyResult::busy(), "Codex is working right now · reply when it finishes", false, false, false},
        {ReplyResult::cannotContinue("Codex isn't signed in for Quillaro yet."),
         "Choose how to continue this chat · your message is saved", false, true, true},
        {ReplyResult::cannotContinue("This chat is still open in Codex."),
         "Quillaro can't reply here · Codex has this chat open. Reply in Codex.", false, false, false},
        {ReplyResult::cannotContinue("The project folder is gone."), "The project folder is gone.", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto outcome = ChatReplies::answered(c.result, Agent::codex, chat);
        EXPECT_EQ(outcome.notice.text, c.text);
        EXPECT_EQ(outcome.notice.chat, chat);
        EXPECT_EQ(outcome.handed, c.handed);
        EXPECT_EQ(outcome.keepText, c.kept);
        EXPECT_EQ(outcome.signedOut, c.signedOut);
    }
    // The plan alone gives the same notice and keeps the text, without an answer from the service.
    const auto signIn = ChatReplies::refused(ContinuePlan::needsSignIn, Agent::claude, chat);
    EXPECT_TRUE(signIn.keepText);
    EXPECT_EQ(signIn.notice.text, "Choose how to continue this chat · your message is saved");
    EXPECT_EQ(ChatReplies::connectedText(Agent::claude), "Claude is signed in");
    EXPECT_EQ(ChatReplies::connectedText(Agent::codex), "Codex is signed in");
}

}  // namespace
}  // namespace quillaro::app
