// Timeline entries and chats for the chat tests, written oldest first the
// way one reads a thread.
#pragma once

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

#include "app/store/view_types.h"

namespace quillaro::app::testing {

using Kind = TimelineEvent::Kind;

// An id whose last two bytes are `n`, so tests can name entries.
inline UUID idOf(int n) {
    // High byte first: 9000 is 0x2328 and gives 0x23 and 0x28. Ids are distinct for n from 0 to
    // 65535; beyond that the higher bits are dropped and ids repeat.
    UUID id;
    id.bytes[14] = static_cast<uint8_t>(n >> 8);
    id.bytes[15] = static_cast<uint8_t>(n);
    return id;
}

// n sets both the id and the time label, so entry 3 reads "3m". An empty source becomes "tool"
// whatever the kind, so a builder that needs another source has to pass it.
inline TimelineEvent event(int n, Kind kind, const QString& text, std::optional<QString> detail = std::nullopt,
                           const QString& source = {}, const QString& title = {}) {
    TimelineEvent e;
    e.id = idOf(n);
    e.kind = kind;
    e.text = text;
    e.time = QStringLiteral("%1m").arg(n);
    e.title = title;
    e.detail = std::move(detail);
    e.source = source.isEmpty() ? QStringLiteral("tool") : source;
    return e;
}

inline TimelineEvent tool(int n, const QString& text = QStringLiteral("Read main.cpp")) {
    return event(n, Kind::tool, text);
}
inline TimelineEvent shell(int n, const QString& text = QStringLiteral("make")) {
    return event(n, Kind::shell, text, std::nullopt, QStringLiteral("shell"));
}
// The empty braces make an optional without a value: the entry has no detail, rather than an empty
// one.
inline TimelineEvent edit(int n) { return event(n, Kind::edit, QStringLiteral("Edited a.cpp"), {}, QStringLiteral("edit")); }
// The agent's words go into the detail, and the text holds only a stock line. userSays does the
// reverse and puts the words in the text.
inline TimelineEvent agentSays(int n, const QString& text) {
    return event(n, Kind::message, QStringLiteral("Claude Code replied"), text, QStringLiteral("message"));
}
inline TimelineEvent userSays(int n, const QString& text) {
    return event(n, Kind::reply, text, std::nullopt, QStringLiteral("reply"));
}

// The timeline as the store gives it (newest first) from entries oldest first.
inline std::vector<TimelineEvent> timeline(std::initializer_list<TimelineEvent> oldestFirst) {
    // Copies the entries while walking backwards; an initializer_list gives only const elements,
    // so they cannot be moved out.
    return {std::rbegin(oldestFirst), std::rend(oldestFirst)};
}

// A working chat of `entries` entries of every kind, newest first.
inline std::vector<TimelineEvent> longTimeline(int entries) {
    std::vector<TimelineEvent> oldestFirst;
    for (int n = 1; n <= entries; ++n) {
        // The remainder picks the kind, so any 11 entries in a row cover every case and the same
        // count gives the same chat.
        switch (n % 11) {
            // n is a multiple of 11 here, so whole-number division by 22 repeats steps: 11 gives
            // 0, 22 and 33 both give 1.
            case 0: oldestFirst.push_back(agentSays(n, QStringLiteral("Step %1 is done.").arg(n / 22))); break;
            // Odd and even take turns: 1 says "go on", while 12 gives a reply of a single space.
            case 1: oldestFirst.push_back(userSays(n, n % 2 ? QStringLiteral("go on") : QStringLiteral(" "))); break;
            case 2:
            case 3: oldestFirst.push_back(tool(n)); break;
            case 4: oldestFirst.push_back(shell(n, QStringLiteral("make -j%1").arg(n))); break;
            case 5: oldestFirst.push_back(edit(n)); break;
            case 6:
                oldestFirst.push_back(event(n, Kind::message, QStringLiteral("Waiting"), std::nullopt,
                                            QStringLiteral("message"), QStringLiteral("Waiting for your reply")));
                break;
            case 7: oldestFirst.push_back(event(n, Kind::permission, QStringLiteral("You allowed make"))); break;
            case 8:
                oldestFirst.push_back(event(n, Kind::tool, QStringLiteral("Claude Code is asking you a question"),
                                            QStringLiteral("Which one?\n• A\n• B"), QStringLiteral("notice"),
                                            QStringLiteral("Claude Code is asking you a question")));
                break;
            case 9: oldestFirst.push_back(event(n, Kind::compaction, QStringLiteral("Context compacted"))); break;
            default: oldestFirst.push_back(event(n, Kind::error, QStringLiteral("Hook failed"))); break;
        }
    }
    return {oldestFirst.rbegin(), oldestFirst.rend()};
}


// Expects events newest first, as timeline() returns them. Every chat gets the same id, and the
// tint stays Claude's when a test changes the agent afterwards.
inline Session chat(SessionStatus status, std::vector<TimelineEvent> events = {}) {
    Session s;
    s.id = idOf(9000);
    s.agent = Agent::claude;
    s.project = QStringLiteral("quillaro");
    s.title = QStringLiteral("Fix the build");
    s.status = status;
    s.tint = agentTint(Agent::claude);
    s.timeline = std::move(events);
    return s;
}

}  // namespace quillaro::app::testing
