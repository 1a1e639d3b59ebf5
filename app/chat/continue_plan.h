// How a chat can be carried on from here: by a reply now, after signing the
// agent's tool in, only in the agent's own app, or not while the agent's own
// program holds it open.
#pragma once

#include "app/shell/view_types.h"

namespace quillaro::app {

enum class ContinuePlan { replyNow, needsSignIn, openOnly, stillOpen };

// A live chat takes a reply; a past one is continued by Claude Code's or
// Codex's command-line tool, which must be signed in, and a Codex chat that
// its own program still runs cannot be written to.
ContinuePlan continuePlanFor(const Session& session, bool toolSignedIn);

}  // namespace quillaro::app
