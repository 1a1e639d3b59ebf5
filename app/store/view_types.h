// The views' own vocabulary: plain values that the app store fills from the
// core's records and from the demo chats, compared field by field, holding no
// reference to the core. The core's types keep their names in `quillaro`;
// these live in `quillaro::app`, so inside the app `Session` is the view
// record and `quillaro::Session` the core's.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/base/clock.h"
#include "core/base/enum_names.h"
#include "core/connections/connection_status.h"
#include "core/model/session_key.h"
#include "core/model/session_status.h"
#include "core/model/timeline.h"
#include "core/model/uuid.h"

namespace quillaro::app {

// The four agents, case for case the core's AgentKind. The raw value is the
// display name, which every text naming an agent uses.
enum class Agent { claude, codex, cursor, antigravity };

// Case for case the core's status: the order matters (every status from
// `finished` on is a past chat).
enum class SessionStatus { working, needsPermission, waitingReply, finished, idle, error, ended };

// The core's connection states folded into the five the views show: hooks
// in place and running, not there (or some missing), switched off by the
// agent's own setting, the agent not installed, and a file that decides it
// that cannot be read, so that whether the hooks run cannot be told.
enum class ConnectionState { connected, disconnected, hooksDisabled, notInstalled, cannotTell };

}  // namespace quillaro::app

namespace quillaro {

template <>
struct EnumNames<app::Agent> {
    static constexpr std::array<std::string_view, 4> names{"Claude Code", "Codex", "Cursor", "Antigravity"};
};
template <>
struct EnumNames<app::SessionStatus> {
    static constexpr std::array<std::string_view, 7> names{
        "working", "needsPermission", "waitingReply", "finished", "idle", "error", "ended"};
};
template <>
struct EnumNames<app::ConnectionState> {
    static constexpr std::array<std::string_view, 5> names{"connected", "disconnected", "hooksDisabled",
                                                           "notInstalled", "cannotTell"};
};

}  // namespace quillaro

namespace quillaro::app {

inline constexpr auto kAgents = allCases<Agent>();

QString displayName(Agent agent);
// Exactly one of the four display names, else absent ("claude" is not one).
std::optional<Agent> agentNamed(const QString& displayName);
Agent agentOf(AgentKind kind);
AgentKind kindOf(Agent agent);
// The application-wide colour of the agent, given to its live chats.
QColor agentTint(Agent agent);
// The events that connecting the agent installs (command gating on), in the
// hook catalogue's order.
QStringList hookEvents(Agent agent);

SessionStatus statusOf(quillaro::SessionStatus status);
// "Working", "Needs permission", "Waiting for reply", "Finished", "Idle", "Error", "Ended".
QString statusLabel(SessionStatus status);
// The groups the lists show, in this order: waiting for the user, working, the rest.
constexpr bool needsYou(SessionStatus s) { return s == SessionStatus::needsPermission || s == SessionStatus::waitingReply; }
constexpr bool isActive(SessionStatus s) { return s == SessionStatus::working; }
constexpr bool isPast(SessionStatus s) { return s >= SessionStatus::finished; }

// One agent's connection as the views show it: the state, and for hooks
// turned off or a state that can't be told the core's sentence saying why
// (naming the file, and the line of a fault) and, where it is known, the
// setting that turns the hooks back on.
struct AgentConnection {
    ConnectionState state = ConnectionState::notInstalled;
    QString reason;
    QString setting;
    bool operator==(const AgentConnection&) const = default;
};

AgentConnection connectionOf(const quillaro::ConnectionState& state);

// One line of a chat's history, as shown.
struct TimelineEvent {
    enum class Kind { tool, shell, edit, message, compaction, permission, reply, error };

    UUID id;
    Kind kind = Kind::tool;
    QString text;
    // How long ago, fixed when the record was built: "now", or a number and "m", "h" or "d".
    QString time;
    // The core entry's own text without additions; empty for entries the store makes.
    QString title;
    std::optional<QString> detail;
    // The core timeline kind's name ("tool", "read", "notice"…); empty for entries the store makes.
    QString source;

    bool operator==(const TimelineEvent&) const = default;
};

// session, read and notice show as tools; the others keep their names.
TimelineEvent::Kind eventKindOf(TimelineKind kind);

// The view record of one chat. A record without `key` is a demo chat.
struct Session {
    UUID id;  // stable across refreshes for a live chat
    Agent agent = Agent::claude;
    QString project;
    QString title;
    SessionStatus status = SessionStatus::idle;
    QColor tint;
    int startedMinutesAgo = 0;         // never negative
    std::optional<QString> command;    // what a waiting permission request asks to run
    // The held request the chat shows: its permission's, else its wait for a
    // reply. Two requests asking the same thing (two sub-agents, one
    // command) differ by it.
    std::optional<UUID> requestID;
    // When that request began to wait: one that waited a moment before the
    // popup opened was announced by the glow and the chip.
    std::optional<Date> requestedAt;
    bool commandIsShell = false;       // `command` is a shell command line (risk is assessed)
    // What the agent says that command is for; never part of `command`.
    std::optional<QString> commandDescription;
    // Why that request's read asks at all, in our words (see PendingRequest).
    std::optional<QString> askedBecause;
    std::optional<QString> lastMessage;
    // The notice that Quillaro quit and let the agent go, while it is the
    // chat's last word: what its cards say happened, rather than a guess.
    std::optional<QString> letGoNotice;
    // Newest first. Only AppStore::session() fills it for a live chat; the
    // lists' records carry `timelineStamp`, which changes with what it shows.
    std::vector<TimelineEvent> timeline;
    size_t timelineStamp = 0;
    std::optional<SessionKey> key;
    std::optional<QString> requestTitle;
    std::optional<QString> projectPath;
    bool canStop = false;
    bool agentRunning = false;
    int quietSeconds = 0;  // never negative
    std::optional<Date> lastActive;
    bool replyHeld = false;
    // How many requests of the chat are held, and how many of them ask for
    // permission (its sub-agents may ask at once).
    int heldRequests = 0;
    int heldPermissions = 0;

    bool isDemo() const { return !key.has_value(); }
    // How long the chat has been quiet ("now", "12m", "3h", "2d").
    QString lastActiveText() const;
    // How long ago the chat started ("59m", "1h 0m").
    QString elapsed() const;

    bool operator==(const Session&) const = default;
};

// What needs the user among `chats`, as the tray counts it: each held
// request, and a chat that needs the user without one (it waits in its own
// app) as one.
int waitingCount(const std::vector<Session>& chats);

// The short texts of elapsed time. No space stands between number and unit,
// except after "h" in the elapsed text. Less than a whole minute reads "now"
// in every one of them, so that two rows side by side never show "now" and "0m".
QString quietText(int quietSeconds);
QString elapsedText(int startedMinutesAgo);
// How long before `now` a date lies ("now" also for a date in the future).
QString agoText(Date date, Date now);
// Whole seconds from `from` to `to`, truncated toward zero; dates far
// outside any real range saturate instead of overflowing.
int64_t wholeSecondsBetween(Date from, Date to);

// Where the panel stands.
struct Route {
    enum class Page { home, sessions, session, agents, settings };

    Page page = Page::home;
    UUID chat;  // the chat's view id on the `session` page, else zero

    static Route home() { return {Page::home, {}}; }
    static Route sessions() { return {Page::sessions, {}}; }
    static Route session(const UUID& id) { return {Page::session, id}; }
    static Route agents() { return {Page::agents, {}}; }
    static Route settings() { return {Page::settings, {}}; }

    bool operator==(const Route&) const = default;
};

}  // namespace quillaro::app

template <>
struct std::hash<quillaro::app::Route> {
    size_t operator()(const quillaro::app::Route& route) const noexcept {
        return std::hash<quillaro::UUID>()(route.chat) ^ static_cast<size_t>(route.page);
    }
};
