// A real user's history for the benchmarks: 500 saved chats of 200 timeline
// items each, spread over the four agents and over the last hours before
// `newest`, all at rest (finished or idle). The items read as a working
// session does: mostly commands of 20 to 150 characters, files edited and
// read, the user's replies, and every eighth entry an agent's message of
// 600 to 2,000 characters (the store keeps at most 2,000), some of it not
// ASCII. Every chat's last message is such a long one.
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

// Words drawn in turn from `pool` until the text holds `length` bytes; `seed` picks the start.
inline std::string historyText(const std::vector<std::string>& pool, size_t length, size_t seed) {
    std::string text;
    text.reserve(length + 160);
    for (size_t k = seed; text.size() < length; k += 7) {
        if (!text.empty()) text += ' ';
        text += pool[k % pool.size()];
    }
    return text;
}

// The `j`th timeline item of chat `i`, at `time`.
inline TimelineItem historyItem(int i, int j, Date time) {
    static const std::vector<std::string> kCommandWords = {
        "npm",  "test", "--",      "--watch=false", "src/uploader/retry.ts", "&&",     "git", "diff",
        "--stat", "grep", "-rn",   "\"retryDelay\"", "packages/api/src",     "|",      "head", "-40",
        "cargo", "build", "--release", "make",        "-j8",                 "check",  "pytest", "-x",
        "tests/test_upload.py::test_backoff", "ls", "-la", "node_modules/.bin", "sed", "-n", "1,120p"};
    static const std::vector<std::string> kMessageWords = {
        "I", "looked", "at", "the", "uploader", "and", "found", "why", "failed", "requests", "were", "dropped:",
        "the", "retry", "loop", "gave", "up", "after", "the", "first", "timeout", "—", "it", "never", "read",
        "`retryDelay`", "from", "the", "settings.", "Now", "each", "attempt", "waits", "twice", "as", "long",
        "(250 ms → 500 ms → 1 s),", "and", "a", "request", "that", "still", "fails", "is", "reported", "once.",
        "Changed:", "`src/uploader/retry.ts`,", "`src/uploader/queue.ts`", "and", "their", "tests;", "déjà",
        "existing", "callers", "keep", "working.", "All", "312", "tests", "pass."};
    const size_t seed = size_t(i) * 131 + size_t(j) * 17;
    switch (j % 8) {
    case 0:
        return {UUID::random(), time, TimelineKind::message, "Claude", historyText(kMessageWords, 600 + seed % 1400, seed)};
    case 3:
        return {UUID::random(), time, TimelineKind::reply, "You", historyText(kMessageWords, 40 + seed % 300, seed + 3)};
    case 5:
        return {UUID::random(), time, TimelineKind::edit, "Edited retry.ts",
                "src/uploader/" + historyText(kCommandWords, 20 + seed % 60, seed) + ".ts"};
    case 6:
        return {UUID::random(), time, TimelineKind::read, "Read queue.ts",
                "/home/user/src/project/packages/api/src/uploader/queue.ts"};
    default:
        return {UUID::random(), time, TimelineKind::shell, "Ran " + historyText(kCommandWords, 10, seed),
                historyText(kCommandWords, 20 + seed % 130, seed)};
    }
}

inline std::vector<Session> fullHistory(Date newest = 1'700'000'000, int chats = kHistoryChats) {
    std::vector<Session> sessions;
    sessions.reserve(size_t(chats));
    for (int i = 0; i < chats; ++i) {
        Session s;
        s.key = historyKey(i);
        s.projectPath = "/home/user/src/project-" + std::to_string(i % 20);
        s.title = "Make the uploader retry failed requests " + std::to_string(i);
        s.status = i % 2 ? SessionStatus::finished : SessionStatus::idle;
        s.lastActivityAt = newest - i * kHistorySpacing;
        s.startedAt = s.lastActivityAt - 3600.25;
        s.transcriptPath = "/home/user/.claude/projects/p/" + std::to_string(i) + ".jsonl";
        s.timeline.reserve(kHistoryItems);
        for (int j = 0; j < kHistoryItems; ++j) s.timeline.push_back(historyItem(i, j, s.startedAt + j));
        s.lastMessage = std::string(*s.timeline[(kHistoryItems - 1) / 8 * 8].detail());  // the newest message
        sessions.push_back(std::move(s));
    }
    return sessions;
}

// `history` with its chat `index` as a long one: `items` timeline items in
// place of 200, as a chat restored from an older store can hold.
inline std::vector<Session> withLongChat(std::vector<Session> history, size_t index, int items) {
    Session& chat = history.at(index);
    chat.timeline.clear();
    chat.timeline.reserve(size_t(items));
    chat.startedAt = chat.lastActivityAt - items - 1;
    for (int j = 0; j < items; ++j) chat.timeline.push_back(historyItem(int(index), j, chat.startedAt + j));
    chat.lastMessage = std::string(*chat.timeline[size_t(items - 1) / 8 * 8].detail());
    return history;
}

}  // namespace quillaro::bench
