/*
 * Checks the small conversions between the core's types and those the views use: durations to
 * short texts, statuses, timeline kinds, connection states and agent names. Most tests walk a
 * table of inputs and expected results, and print the input when a row fails. The last one checks
 * that records and routes compare by value, down to one changed field.
 */
#include "app/store/view_types.h"

#include "app_support/qt_printing.h"

#include <gtest/gtest.h>

namespace quillaro::app {
namespace {

TEST(ViewTypes, ShortTimeTexts) {
    struct Case {
        int value;
        const char* text;
    };
    // Seconds are cut down to the largest whole unit: 119 s is still "1m" and 3599 s still "59m".
    // Anything below a minute is "now", and so is a negative value.
    for (const Case& c : std::initializer_list<Case>{{0, "now"},   {45, "now"},      {59, "now"},  {60, "1m"}, {119, "1m"},
                                                     {720, "12m"}, {3599, "59m"},    {3600, "1h"}, {86399, "23h"},
                                                     {86400, "1d"}, {3 * 86400, "3d"}, {-5, "now"}})
        EXPECT_EQ(quietText(c.value), QString::fromUtf8(c.text)) << c.value;

    // This one takes minutes, not seconds, and from an hour on it keeps both parts, even a zero:
    // 60 gives "1h 0m" and 95 gives "1h 35m".
    for (const Case& c : std::initializer_list<Case>{
             {0, "now"}, {1, "1m"}, {59, "59m"}, {60, "1h 0m"}, {65, "1h 5m"}, {95, "1h 35m"}, {120, "2h 0m"}})
        EXPECT_EQ(elapsedText(c.value), QString::fromUtf8(c.text)) << c.value;

    const Date now = 1'700'000'000;
    // The value is subtracted from now, so -30 is a time still to come and reads "now". Days are
    // the largest unit: 31622400 s stays "366d" and does not turn into years.
    for (const Case& c : std::initializer_list<Case>{
             {-30, "now"}, {0, "now"}, {45, "now"}, {59, "now"}, {60, "1m"}, {119, "1m"}, {3599, "59m"}, {3600, "1h"},
             {7200, "2h"}, {86399, "23h"}, {86400, "1d"}, {200000, "2d"}, {31622400, "366d"}, {31708800, "367d"}})
        EXPECT_EQ(agoText(now - c.value, now), QString::fromUtf8(c.text)) << c.value;
    // Fractions are truncated, not rounded.
    EXPECT_EQ(agoText(now - 59.9, now), "now");
    EXPECT_EQ(agoText(now - 3599.99, now), "59m");

    // The two fields have different units: 3600 seconds of quiet and 65 minutes since the start.
    Session chat;
    chat.quietSeconds = 3600;
    chat.startedMinutesAgo = 65;
    EXPECT_EQ(chat.lastActiveText(), "1h");
    EXPECT_EQ(chat.elapsed(), "1h 5m");
}

TEST(ViewTypes, StatusMappingFollowsTheCoreCaseForCase) {
    using Core = quillaro::SessionStatus;
    const std::pair<Core, SessionStatus> cases[] = {
        {Core::working, SessionStatus::working},   {Core::needsPermission, SessionStatus::needsPermission},
        {Core::waitingReply, SessionStatus::waitingReply}, {Core::finished, SessionStatus::finished},
        {Core::idle, SessionStatus::idle},         {Core::error, SessionStatus::error},
        {Core::ended, SessionStatus::ended}};
    for (auto [core, view] : cases) EXPECT_EQ(statusOf(core), view) << rawValue(core);

    const std::pair<SessionStatus, const char*> labels[] = {
        {SessionStatus::working, "Working"}, {SessionStatus::needsPermission, "Needs permission"},
        {SessionStatus::waitingReply, "Waiting for reply"}, {SessionStatus::finished, "Finished"},
        {SessionStatus::idle, "Idle"}, {SessionStatus::error, "Error"}, {SessionStatus::ended, "Ended"}};
    for (auto [status, text] : labels) EXPECT_EQ(statusLabel(status), QString::fromUtf8(text));

    // The three groups split every status once.
    for (SessionStatus s : allCases<SessionStatus>())
        EXPECT_EQ(int(needsYou(s)) + int(isActive(s)) + int(isPast(s)), 1) << rawValue(s);
    // An error belongs with the past chats and does not count as waiting for the user.
    EXPECT_TRUE(isPast(SessionStatus::error));
    EXPECT_FALSE(needsYou(SessionStatus::error));
}

TEST(ViewTypes, TimelineKindsFoldIntoTheShownKinds) {
    using Kind = TimelineEvent::Kind;
    // Session, read and notice entries have no shown kind of their own and become tool entries;
    // the other kinds keep theirs.
    const std::pair<TimelineKind, Kind> cases[] = {
        {TimelineKind::session, Kind::tool},      {TimelineKind::tool, Kind::tool},
        {TimelineKind::shell, Kind::shell},       {TimelineKind::edit, Kind::edit},
        {TimelineKind::read, Kind::tool},         {TimelineKind::message, Kind::message},
        {TimelineKind::compaction, Kind::compaction}, {TimelineKind::permission, Kind::permission},
        {TimelineKind::reply, Kind::reply},       {TimelineKind::error, Kind::error},
        {TimelineKind::notice, Kind::tool}};
    for (auto [core, view] : cases) EXPECT_EQ(eventKindOf(core), view) << rawValue(core);
}

TEST(ViewTypes, ConnectionStatesFoldIntoFiveAndKeepTheCoresReason) {
    using Core = quillaro::ConnectionState;
    // Seven core states become five. A needed reconnect shows as disconnected and drops its list
    // of events; an unreadable file joins cannotTell and keeps its reason. Only hooksDisabled
    // fills the third field, here with "on = true".
    const std::pair<Core, AgentConnection> cases[] = {
        {Core::connected(), {ConnectionState::connected, {}, {}}},
        {Core::needsReconnect({"Stop"}), {ConnectionState::disconnected, {}, {}}},
        {Core::unreadable("bad"), {ConnectionState::cannotTell, "bad", {}}},
        {Core::cannotTell("unknown"), {ConnectionState::cannotTell, "unknown", {}}},
        {Core::disconnected(), {ConnectionState::disconnected, {}, {}}},
        {Core::hooksDisabled("off", "on = true"), {ConnectionState::hooksDisabled, "off", "on = true"}},
        {Core::notInstalled(), {ConnectionState::notInstalled, {}, {}}}};
    for (const auto& [core, view] : cases) EXPECT_EQ(connectionOf(core), view) << core.name();
}

TEST(ViewTypes, AgentsByDisplayNameAndCase) {
    EXPECT_EQ(agentNamed("Claude Code"), Agent::claude);
    EXPECT_EQ(agentNamed("Antigravity"), Agent::antigravity);
    // Names must match in full: the lower-case "claude" and the trailing space in "Codex " both
    // find nothing.
    EXPECT_EQ(agentNamed("claude"), std::nullopt);
    EXPECT_EQ(agentNamed("Codex "), std::nullopt);
    // Each core kind has to survive the way to the view's type and back, and both types must give
    // it the same name.
    for (AgentKind kind : kAllAgents) {
        EXPECT_EQ(kindOf(agentOf(kind)), kind);
        EXPECT_EQ(displayName(agentOf(kind)).toStdString(), quillaro::displayName(kind));
    }
    EXPECT_EQ(kAgents.size(), 4u);
    EXPECT_EQ(agentTint(Agent::codex), QColor::fromRgbF(0.27f, 0.46f, 0.96f));

    EXPECT_EQ(hookEvents(Agent::claude).size(), 10);
    EXPECT_EQ(hookEvents(Agent::claude).first(), "SessionStart");
    EXPECT_EQ(hookEvents(Agent::codex).last(), "Interrupt");
    EXPECT_EQ(hookEvents(Agent::cursor).size(), 9);
    EXPECT_EQ(hookEvents(Agent::antigravity),
              QStringList({"SessionStart", "PreInvocation", "PostToolUse", "Stop"}));
}

TEST(ViewTypes, EqualityIsFieldByField) {
    Session a;
    a.id = UUID::random();
    a.tint = agentTint(Agent::claude);
    a.timeline.push_back({UUID::random(), TimelineEvent::Kind::edit, "Edited a", "now", "Edited a", {}, "edit"});
    Session b = a;
    EXPECT_EQ(a, b);
    b.quietSeconds = 1;
    EXPECT_NE(a, b);
    // b is set back to a before each change, so each inequality below rests on a single field.
    b = a;
    // In a the detail is absent; here it is present but empty, and the two must not count as
    // equal.
    b.timeline[0].detail = QString();
    EXPECT_NE(a, b);
    b = a;
    b.tint = agentTint(Agent::codex);
    EXPECT_NE(a, b);

    const UUID one = UUID::random(), two = UUID::random();
    EXPECT_EQ(Route::home(), Route::home());
    EXPECT_NE(Route::session(one), Route::session(two));
    EXPECT_EQ(Route::session(one), Route::session(one));
    EXPECT_NE(Route::sessions(), Route::home());
    // Routes that compare equal must also have equal hashes, or a lookup in a hash table would
    // miss them.
    EXPECT_EQ(std::hash<Route>()(Route::session(one)), std::hash<Route>()(Route::session(one)));
}

}  // namespace
}  // namespace quillaro::app
