// ChatReplies: how a reply to a chat goes. Whether a chat can be continued
// from here (its plan), and what each outcome of a reply tells the user and
// does with the text: kept for after the agent's sign-in, or dropped.
#pragma once

#include <optional>

#include "app/store/notice_board.h"
#include "app/store/view_types.h"
#include "core/service/chat_actions.h"

namespace quillaro::app::ChatReplies {

enum class ContinuePlan {
    replyNow,     // the chat is live, or its agent's tool can continue it
    needsSignIn,  // over, and the agent's tool is known to be signed out
    openOnly,     // over, and its agent cannot be continued from here
    stillOpen,    // over, but its program (Codex) still has it open
};

// A chat that is over (finished, idle or ended): a reply continues it with
// the agent's own tool, which is asked first whether it is signed in.
bool isOver(const Session& chat);

// `continuable`: whether the agent's tool can continue chats; `signedIn`:
// the recorded sign-in state of that tool, if any.
ContinuePlan continuePlan(const Session& chat, bool continuable, std::optional<bool> signedIn);

struct Outcome {
    Notice notice;
    bool handed = false;       // the text reached the agent
    bool keepText = false;     // kept until the agent's tool is signed in
    bool signedOut = false;    // the service says the tool is not signed in
};

// A plan other than replyNow: nothing is sent.
Outcome refused(ContinuePlan plan, Agent agent, const UUID& chat);
// What the service answered to a reply.
Outcome answered(const ReplyResult& result, Agent agent, const UUID& chat);
// "Claude is connected" / "Codex is connected".
QString connectedText(Agent agent);

}  // namespace quillaro::app::ChatReplies
