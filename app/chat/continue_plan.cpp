/*
 * Picks how a chat goes on by checks in order, the first match deciding: an ended Codex chat with
 * agentRunning set is stillOpen even when the tool is not signed in.
 */
#include "app/chat/continue_plan.h"

namespace quillaro::app {

ContinuePlan continuePlanFor(const Session& session, bool toolSignedIn) {
    const SessionStatus s = session.status;
    if (s != SessionStatus::ended && s != SessionStatus::finished && s != SessionStatus::idle)
        return ContinuePlan::replyNow;
    if (session.agent != Agent::claude && session.agent != Agent::codex) return ContinuePlan::openOnly;
    if (session.agent == Agent::codex && session.agentRunning) return ContinuePlan::stillOpen;
    if (!toolSignedIn) return ContinuePlan::needsSignIn;
    return ContinuePlan::replyNow;
}

}  // namespace quillaro::app
