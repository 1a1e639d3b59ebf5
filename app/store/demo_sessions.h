// The six demo chats: canned records in every state the views know, shown in
// demo mode (QV_DEMO) or by a store without a back end. They have no core key
// and live only in the store's memory; the store's actions change them here
// instead of calling the core, and every launch starts from the same six.
#pragma once

#include <array>
#include <vector>

#include "app/store/view_types.h"
#include "core/records/context_bridge.h"

namespace quillaro::app {

// The demo chats' own colours, in order.
const std::array<QColor, 6>& demoTints();

// The six chats, from one seed made once per process (fresh ids for every
// chat and entry).
const std::vector<Session>& demoSessions();

// The demo chat's permission answered: a "You allowed …"/"You denied …"
// entry on top; working after an allow, waiting for a reply with the agent's
// answer after a deny. False, and nothing changed, without a command.
bool decideDemo(Session& chat, bool allow);
// The user's reply: a "You: …" entry on top, and the chat working.
void replyDemo(Session& chat, const QString& text);
// What the demo chat's hand-off is built from: its own fields, its timeline
// as observed activity (oldest first).
ContextSource demoHandoffSource(const Session& chat, Date now);

}  // namespace quillaro::app
