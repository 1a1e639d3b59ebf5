// View records of chats for the panel's tests.
#pragma once

#include "app/store/view_types.h"

namespace quillaro::app {

// Each call draws a new random id, so chats made with equal arguments still differ by id; the tint
// follows from the agent.
inline Session chat(Agent agent, SessionStatus status, QString title = QStringLiteral("Fix the build"),
                    QString project = QStringLiteral("quillaro"), std::optional<Date> lastActive = std::nullopt) {
    Session s;
    s.id = UUID::random();
    s.agent = agent;
    s.status = status;
    s.title = std::move(title);
    s.project = std::move(project);
    s.tint = agentTint(agent);
    s.lastActive = lastActive;
    return s;
}

// Keeps the order given; no pointer may be null, and an empty list gives an empty one.
inline std::vector<QString> titlesOf(const std::vector<const Session*>& chats) {
    std::vector<QString> titles;
    for (const Session* c : chats) titles.push_back(c->title);
    return titles;
}

}  // namespace quillaro::app
