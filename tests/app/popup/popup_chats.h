// Chats for the popup's tests: a view record from the few fields a case sets.
#pragma once

#include "app/mascot/status_mood.h"
#include "app/popup/dial_entry.h"
#include "app/store/view_types.h"

namespace quillaro::app::popup_test {

inline Session chat(Agent agent, SessionStatus status, QString title = QStringLiteral("Chat"),
                    QString project = QStringLiteral("proj")) {
    Session s;
    s.id = UUID::random();
    s.agent = agent;
    s.status = status;
    s.title = std::move(title);
    s.project = std::move(project);
    s.tint = agentTint(agent);
    return s;
}

inline Session permissionChat(Agent agent, QString command, std::optional<QString> requestTitle = std::nullopt) {
    Session s = chat(agent, SessionStatus::needsPermission);
    s.command = std::move(command);
    s.requestTitle = std::move(requestTitle);
    return s;
}

inline Session replyChat(Agent agent, QString lastMessage = QStringLiteral("Done. Anything else?")) {
    Session s = chat(agent, SessionStatus::waitingReply);
    s.lastMessage = std::move(lastMessage);
    return s;
}

// A ring entry for a chat, as the dial makes one.
inline DialEntry entry(const QString& id, Agent agent, SessionStatus status, const QString& title, int needing = 0) {
    DialEntry e;
    e.id = id;
    e.agent = agent;
    e.tint = agentTint(agent);
    e.status = status;
    e.mood = moodOf(status);
    e.needing = needing;
    e.target.title = title;
    return e;
}

inline QString idOf(const Session& s) { return QString::fromStdString(s.id.uuidString()); }

}  // namespace quillaro::app::popup_test
