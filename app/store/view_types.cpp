/*
 * Turns the core's values into the views' own and builds the short texts of elapsed time. Agents
 * and statuses are cast by position, so their enumerations must keep the core's order, while
 * connection states and timeline kinds are folded into fewer cases by explicit checks. quietText
 * and agoText go through shortAge, whose table is built on first use and only read afterwards;
 * elapsedText needs it just for "now".
 */
#include "app/store/view_types.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdint>

#include "core/connections/hook_catalog.h"
#include "core/model/agent_kind.h"

namespace quillaro::app {

// The view enumerations follow the core's case for case.
static_assert(EnumNames<Agent>::names.size() == EnumNames<AgentKind>::names.size());
// Names are compared here, not just counts, so a reordered status stops the build; the order of
// the agents has to be kept by hand.
static_assert(EnumNames<SessionStatus>::names == EnumNames<quillaro::SessionStatus>::names);

namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QString displayName(Agent agent) { return fromView(rawValue(agent)); }

std::optional<Agent> agentNamed(const QString& name) { return fromRaw<Agent>(name.toStdString()); }

Agent agentOf(AgentKind kind) { return static_cast<Agent>(kind); }

AgentKind kindOf(Agent agent) { return static_cast<AgentKind>(agent); }

QColor agentTint(Agent agent) {
    switch (agent) {
        case Agent::claude: return QColor::fromRgbF(0.95f, 0.55f, 0.18f);
        case Agent::codex: return QColor::fromRgbF(0.27f, 0.46f, 0.96f);
        case Agent::cursor: return QColor::fromRgbF(0.52f, 0.36f, 0.95f);
        case Agent::antigravity: return QColor::fromRgbF(0.16f, 0.7f, 0.64f);
    }
    // Reached only by a value outside the enumeration, and gives an invalid colour.
    return {};
}

// Chats waiting with 3 held requests and with none, plus a working one, give 3 + 1 + 0 = 4.
int waitingCount(const std::vector<Session>& chats) {
    int count = 0;
    for (const Session& chat : chats)
        if (needsYou(chat.status)) count += std::max(chat.heldRequests, 1);
    return count;
}

QStringList hookEvents(Agent agent) {
    QStringList events;
    for (const HookSpec& spec : HookCatalog::specs(kindOf(agent), true)) events.append(QString::fromStdString(spec.event));
    return events;
}

SessionStatus statusOf(quillaro::SessionStatus status) { return static_cast<SessionStatus>(status); }

QString statusLabel(SessionStatus status) {
    return fromView(label(static_cast<quillaro::SessionStatus>(status)));
}

AgentConnection connectionOf(const quillaro::ConnectionState& state) {
    using Core = quillaro::ConnectionState;
    // A state that passes none of these checks, such as one newly added to the core, ends as
    // disconnected.
    if (state.is<Core::Connected>()) return {ConnectionState::connected, {}, {}};
    if (const auto* off = state.as<Core::HooksDisabled>())
        return {ConnectionState::hooksDisabled, QString::fromStdString(off->reason), QString::fromStdString(off->setting)};
    // A settings file that can't be read safely may hold our hooks or not:
    // that is not the same as not connected.
    if (const auto* unread = state.as<Core::Unreadable>())
        return {ConnectionState::cannotTell, QString::fromStdString(unread->reason), {}};
    if (const auto* unknown = state.as<Core::CannotTell>())
        return {ConnectionState::cannotTell, QString::fromStdString(unknown->reason), {}};
    if (state.is<Core::NotInstalled>()) return {ConnectionState::notInstalled, {}, {}};
    // Needs reconnecting and disconnected read as not connected: connecting puts every hook back.
    return {ConnectionState::disconnected, {}, {}};
}

TimelineEvent::Kind eventKindOf(TimelineKind kind) {
    using Kind = TimelineEvent::Kind;
    switch (kind) {
        case TimelineKind::session:
        case TimelineKind::tool:
        case TimelineKind::read:
        case TimelineKind::notice: return Kind::tool;
        case TimelineKind::shell: return Kind::shell;
        case TimelineKind::edit: return Kind::edit;
        case TimelineKind::message: return Kind::message;
        case TimelineKind::compaction: return Kind::compaction;
        case TimelineKind::permission: return Kind::permission;
        case TimelineKind::reply: return Kind::reply;
        case TimelineKind::error: return Kind::error;
    }
    return Kind::tool;
}

namespace {

// How long ago, from whole seconds. Every refresh retimes each listed
// timeline row: the texts of the last year are made once and shared, not
// made again for each row.
QString shortAge(int64_t s) {
    constexpr int64_t kDaysKept = 366;
    // Index 0 is "now", 1 to 59 are minutes, 60 to 82 hours and 83 to 448 days. The offsets 59 and
    // 82 in the lookups below depend on this layout and must change with it.
    static const std::vector<QString> texts = [] {
        std::vector<QString> made{QStringLiteral("now")};
        for (int m = 1; m < 60; ++m) made.push_back(QString::number(m) + u'm');
        for (int h = 1; h < 24; ++h) made.push_back(QString::number(h) + u'h');
        for (int d = 1; d <= kDaysKept; ++d) made.push_back(QString::number(d) + u'd');
        return made;
    }();
    // A negative age is raised to 0 before it becomes an index; 125 seconds gives index 2, "2m".
    if (s < 3600) return texts[size_t(std::max<int64_t>(s, 0) / 60)];
    // 7200 seconds gives 59 + 2 = 61, "2h".
    if (s < 86400) return texts[size_t(59 + s / 3600)];
    if (s / 86400 <= kDaysKept) return texts[size_t(82 + s / 86400)];
    // From 367 days on the index would pass the table's end, so the text is made afresh.
    return QString::number(s / 86400) + u'd';
}

}  // namespace

QString quietText(int q) { return shortAge(q); }

// Hours don't turn into days here: 135 gives "2h 15m" and 1500 gives "25h 0m".
QString elapsedText(int m) {
    if (m > 59) return QStringLiteral("%1h %2m").arg(m / 60).arg(m % 60);
    return m < 1 ? shortAge(0) : QString::number(m) + u'm';
}

QString agoText(Date date, Date now) { return shortAge(wholeSecondsBetween(date, now)); }

int64_t wholeSecondsBetween(Date from, Date to) {
    const double seconds = to - from;
    // Must come before the clamp, which lets NaN through, and converting NaN to an integer is
    // undefined.
    if (std::isnan(seconds)) return 0;
    // Well inside the range of int64_t, so the cast below can't overflow.
    constexpr double limit = 1e15;
    return static_cast<int64_t>(std::clamp(seconds, -limit, limit));
}

QString Session::lastActiveText() const { return quietText(quietSeconds); }

QString Session::elapsed() const { return elapsedText(startedMinutesAgo); }

}  // namespace quillaro::app
