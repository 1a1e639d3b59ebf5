// A real user's history for the benchmarks: 500 saved chats of 200 timeline
// items each, spread over the four agents and over the last hours before
// `newest`, all at rest (finished or idle).
#pragma once

#include <string>
#include <vector>

#include "core/model/session.h"

namespace quillaro::bench {

inline constexpr int kHistoryChats = 500;
inline constexpr int kHistoryItems = 200;
// One chat every this many seconds back from the newest: 500 chats span
// about eight hours, so that a service restoring them prunes none.
inline constexpr double kHistorySpacing = 60;

inline SessionKey historyKey(int index) {
    static constexpr AgentKind kAgents[] = {AgentKind::claude, AgentKind::codex, AgentKind::cursor,
                                            AgentKind::antigravity};
    return {kAgents[index % 4], "session-" + std::to_string(index)};
}

inline std::vector<Session> fullHistory(Date newest = 1'700'000'000) {
    std::vector<Session> sessions;
    sessions.reserve(kHistoryChats);
    for (int i = 0; i < kHistoryChats; ++i) {
        Session s;
        s.key = historyKey(i);
        s.projectPath = "/home/user/src/project-" + std::to_string(i % 20);
        s.title = "Make the uploader retry failed requests";
        s.status = i % 2 ? SessionStatus::finished : SessionStatus::idle;
        s.lastActivityAt = newest - i * kHistorySpacing;
        s.startedAt = s.lastActivityAt - 3600.25;
        s.transcriptPath = "/home/user/.claude/projects/p/" + std::to_string(i) + ".jsonl";
        s.lastMessage = "All tests pass now; the uploader retries three times with a growing delay.";
        for (int j = 0; j < kHistoryItems; ++j)
            s.timeline.push_back({UUID::random(), s.startedAt + j, TimelineKind::shell, "Ran npm test",
                                  std::string("npm test -- --watch=false ") + std::to_string(j)});
        sessions.push_back(std::move(s));
    }
    return sessions;
}

}  // namespace quillaro::bench
