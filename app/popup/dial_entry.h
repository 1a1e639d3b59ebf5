// DialEntry and the ring's lists: which entries the popup's ring shows for a
// given search text, open state and agent scope, and which one is selected.
// Pure functions of the chats, evaluated afresh on every change.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/mascot/mascot_mood.h"
#include "app/mascot/status_mood.h"
#include "app/store/view_types.h"

namespace quillaro::app {

struct DialEntry {
    QString id;  // the chat's id upper-case, or "agent-" + display name
    Agent agent = Agent::claude;
    QColor tint;
    MascotMood mood = MascotMood::watching;
    SessionStatus status = SessionStatus::idle;
    int count = 1;
    int needing = 0;
    bool isAgent = false;
    Session target;

    bool operator==(const DialEntry&) const = default;

    static DialEntry chat(const Session& chat);
    // `chats` are the agent's, in ring order, never empty.
    static DialEntry agentEntry(Agent agent, const std::vector<Session>& chats, const std::optional<UUID>& prefer);
};

// What the ring's lists depend on besides the chats.
struct RingQuery {
    QString query;
    bool expanded = false;
    std::optional<Agent> scope;
    std::optional<UUID> prefer;  // the chat last replied to

    bool operator==(const RingQuery&) const = default;
};

namespace Ring {

inline constexpr int kAgentLevelFrom = 6;  // chats from which the all level lists agents
inline constexpr int kCap = 12;            // of the search and agent levels

// Waiting for the user, then working, then the rest, each in store order.
std::vector<Session> ordered(const std::vector<Session>& sessions);
// The query, trimmed of spaces and tabs, is not empty.
bool searching(const QString& query);
// The scope while its agent still has a chat.
std::optional<Agent> scopedAgent(const std::optional<Agent>& scope, const std::vector<Session>& chats);
std::vector<DialEntry> entries(const std::vector<Session>& chats, const RingQuery& query);
// `pos` rounded (halves away from zero) into 0 … count − 1; 0 when empty.
int selectedIndex(double pos, size_t count);

}  // namespace Ring

}  // namespace quillaro::app
