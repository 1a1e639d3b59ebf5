/*
 * Checks how a core chat becomes the record the views show. Most tests build a core session by
 * hand, pass it through viewRecord() and timelineEvents() with a RecordContext that carries the
 * time, the process questions and an optional rewriting of detail, then compare fields. Times are
 * set relative to kNow, so the expected texts are fixed. The last two tests check the let-go
 * notice through a real SessionStore and the rule for which chats are shown.
 */
#include "app/store/scripted_processes.h"
#include "app/store/session_records.h"

#include <gtest/gtest.h>

#include "app/store/app_store.h"
#include "core/base/clock.h"
#include "core/model/session_store.h"

namespace quillaro::app {
namespace {

constexpr Date kNow = 1'700'000'000;

TimelineItem item(TimelineKind kind, std::string text, Date time, std::optional<std::string> detail = std::nullopt) {
    return TimelineItem{UUID::random(), time, kind, std::move(text), std::move(detail)};
}

// Created 5 s before kNow and due 295 s after it: a 300 s window that is still open at kNow.
PendingRequest request(PendingKind kind, std::string title, std::optional<std::string> detail) {
    return PendingRequest{UUID::random(), kind, std::move(title), std::move(detail), kNow - 5, kNow + 295};
}

quillaro::Session chat(AgentKind agent = AgentKind::claude) {
    quillaro::Session s;
    s.key = {agent, "c1"};
    s.projectPath = "/home/u/shop";
    s.status = quillaro::SessionStatus::working;
    s.startedAt = kNow - 3700;
    s.lastActivityAt = kNow - 50;
    return s;
}

class SessionRecordsTest : public ::testing::Test {
protected:
    SessionRecordsTest() {
        // The lambdas read the flags when they are asked, not now, so a test can flip a flag
        // between two mappings and see the new answer.
        processes.running = [this](int32_t, AgentKind) { return running; };
        processes.interruptible = [this](int32_t, AgentKind) { return interruptible; };
        processes.codexApp = [this] {
            ++codexAppAsked;
            return codexApp;
        };
    }
    // The record with its timeline, as AppStore::session() gives it.
    Session map(const quillaro::Session& s, SessionStatus shown = SessionStatus::working) {
        // Each call makes its own context, so an answer remembered for one mapping, such as the
        // one about the Codex application, does not reach the next.
        const RecordContext context(kNow, processes, readable);
        Session record = viewRecord(s, shown, id, context);
        record.timeline = timelineEvents(s, context);
        return record;
    }

    UUID id = UUID::random();
    ScriptedProcesses processes;
    std::function<QString(const QString&)> readable;
    bool running = true, interruptible = true, codexApp = false;
    int codexAppAsked = 0;
};

TEST_F(SessionRecordsTest, MapsTheChatAndItsPendingRequests) {
    auto s = chat();
    s.agentPid = 42;
    s.lastMessage = "Done with the build.";
    s.timeline = {item(TimelineKind::session, "Started", kNow - 3700), item(TimelineKind::read, "Read a.ts", kNow - 119)};
    // The reply request stands first and two permission requests follow. The command and its title
    // come from the first permission request, while the detail of the reply request takes the
    // place of the chat's last message.
    s.pending = {request(PendingKind::reply, "Question", "Which file?"),
                 request(PendingKind::permission, "Run rm", "rm -rf build"),
                 request(PendingKind::permission, "Run ls", "ls")};
    Session v = map(s);
    EXPECT_EQ(v.id, id);
    EXPECT_EQ(v.agent, Agent::claude);
    EXPECT_EQ(v.project, "shop");
    EXPECT_EQ(v.title, "shop");
    EXPECT_EQ(v.tint, agentTint(Agent::claude));
    // 3700 s is 61 whole minutes, hence "1h 1m" below.
    EXPECT_EQ(v.startedMinutesAgo, 61);
    EXPECT_EQ(v.elapsed(), "1h 1m");
    EXPECT_EQ(v.quietSeconds, 50);
    EXPECT_EQ(v.lastActiveText(), "now");
    EXPECT_EQ(v.lastActive, kNow - 50);
    EXPECT_EQ(v.command, "rm -rf build");
    EXPECT_EQ(v.requestTitle, "Run rm");
    EXPECT_EQ(v.lastMessage, "Which file?");
    EXPECT_TRUE(v.replyHeld);
    EXPECT_EQ(v.key, s.key);
    EXPECT_EQ(v.projectPath, "/home/u/shop");
    EXPECT_TRUE(v.canStop);
    EXPECT_TRUE(v.agentRunning);

    // The record lists the newest entry first, the reverse of the chat's own order: the read
    // entry, 119 s old, leads with "1m", and the start, 3700 s old, follows with "1h".
    ASSERT_EQ(v.timeline.size(), 2u);
    EXPECT_EQ(v.timeline[0].text, "Read a.ts");
    EXPECT_EQ(v.timeline[0].kind, TimelineEvent::Kind::tool);
    EXPECT_EQ(v.timeline[0].source, "read");
    EXPECT_EQ(v.timeline[0].time, "1m");
    EXPECT_EQ(v.timeline[0].id, s.timeline[1].id);
    EXPECT_EQ(v.timeline[1].time, "1h");

    // A permission request without detail shows its title; a reply request
    // without detail leaves the chat's last message.
    s.pending = {request(PendingKind::permission, "Run make", std::nullopt), request(PendingKind::reply, "Q", std::nullopt)};
    v = map(s);
    EXPECT_EQ(v.command, "Run make");
    EXPECT_EQ(v.lastMessage, "Done with the build.");
    s.pending.clear();
    v = map(s);
    EXPECT_EQ(v.command, std::nullopt);
    EXPECT_EQ(v.requestTitle, std::nullopt);
    EXPECT_FALSE(v.replyHeld);
}

TEST_F(SessionRecordsTest, ProcessFacts) {
    auto s = chat();
    EXPECT_FALSE(map(s).canStop);  // no process id
    EXPECT_FALSE(map(s).agentRunning);
    s.agentPid = 42;
    // The status passed in decides here, not the chat's own, which is still working: a chat shown
    // as ended cannot be stopped even when its process is known.
    EXPECT_FALSE(map(s, SessionStatus::ended).canStop);
    interruptible = false;
    EXPECT_FALSE(map(s).canStop);

    // Codex falls back on its desktop application, asked once per refresh.
    auto codex = chat(AgentKind::codex);
    codexApp = true;
    // One context serves both mappings below. The counter ends at 1, which also shows that the
    // Claude Code mappings above did not ask.
    RecordContext context(kNow, processes, readable);
    EXPECT_TRUE(viewRecord(codex, SessionStatus::working, id, context).agentRunning);
    EXPECT_TRUE(viewRecord(codex, SessionStatus::working, id, context).agentRunning);
    EXPECT_EQ(codexAppAsked, 1);
    EXPECT_FALSE(map(chat(AgentKind::cursor)).agentRunning);
}

TEST_F(SessionRecordsTest, TimelineKeepsTheNewestSixtyWithShortenedDetail) {
    auto s = chat();
    // Step i is 75 - i seconds old, so the oldest goes in first. Of steps 0 to 74 the newest 60
    // stay, from 74 down to 15.
    for (int i = 0; i < 75; ++i) s.timeline.push_back(item(TimelineKind::tool, "step " + std::to_string(i), kNow - 75 + i));
    Session v = map(s);
    ASSERT_EQ(v.timeline.size(), AppStore::timelineLimit);
    EXPECT_EQ(v.timeline.front().text, "step 74");
    EXPECT_EQ(v.timeline.back().text, "step 15");

    s.timeline = {item(TimelineKind::shell, "Ran tests", kNow, std::string(7000, 'x'))};
    readable = [](const QString& detail) { return QStringLiteral("note: ") + detail; };
    v = map(s);
    EXPECT_EQ(v.timeline[0].title, "Ran tests");
    // The one-line text takes the rewritten detail and cuts it at 120 characters: 6 for "note: "
    // and 114 of the x's. The detail field keeps the text without the rewriting and has its own
    // limit of 6000.
    EXPECT_EQ(v.timeline[0].text, "Ran tests — note: " + QString(114, 'x'));
    EXPECT_EQ(v.timeline[0].detail, QString(6000, 'x'));

    // Limits count characters as the user sees them.
    s.timeline = {item(TimelineKind::edit, "Edited", kNow, std::string(130, 'a') + "e\u0301")};
    readable = nullptr;
    v = map(s);
    EXPECT_EQ(v.timeline[0].text, "Edited — " + QString(120, 'a'));

    // A title that ends with its whole detail shows it once; a shortened one shows both.
    s.timeline = {item(TimelineKind::permission, "Asked: Run npm run dep…", kNow - 1, "npm run deploy"),
                  item(TimelineKind::permission, "Asked: Run npm run deploy", kNow, "npm run deploy")};
    v = map(s);
    EXPECT_EQ(v.timeline[0].text, "Asked: Run npm run deploy");
    EXPECT_EQ(v.timeline[0].detail, "npm run deploy");
    EXPECT_EQ(v.timeline[1].text, "Asked: Run npm run dep… — npm run deploy");
}

TEST_F(SessionRecordsTest, ARecordRetimedLaterIsTheRecordMadeThen) {
    for (AgentKind agent : {AgentKind::claude, AgentKind::codex}) {
        auto s = chat(agent);
        s.agentPid = 42;
        for (int i = 0; i < 70; ++i) s.timeline.push_back(item(TimelineKind::shell, "Ran it", kNow - 4000 + 50 * i, "make"));
        s.pending = {request(PendingKind::permission, "Run rm", "rm -rf build")};
        Session retimed = viewRecord(s, SessionStatus::working, id, RecordContext(kNow, processes, readable));
        // An hour on the agent has gone, and the chat shows as ended.
        running = interruptible = false;
        codexApp = true;
        const Date later = kNow + 3600;
        retimeRecord(retimed, s, SessionStatus::ended, RecordContext(later, processes, readable));
        // The whole record is compared, so a field that depends on time, status or processes and
        // is not renewed by retimeRecord() fails here. The start, for instance, moves from 61 to
        // 121 minutes ago and the quiet time from 50 to 3650 s.
        EXPECT_EQ(retimed, viewRecord(s, SessionStatus::ended, id, RecordContext(later, processes, readable)));
        running = interruptible = true;
        codexApp = false;
    }
}

// A held turn let go by a quit leaves its notice as the chat's last word:
// the record carries it, for the cards to say what happened; another
// notice, or anything after it, does not.
TEST_F(SessionRecordsTest, AChatLetGoByAQuitCarriesItsNoticeWhileItIsTheLastWord) {
    ManualClock clock(kNow);
    SessionStore store(clock);
    store.restore({chat()});
    const SessionKey key = chat().key;
    // Both passes use the same chat. The second runs after the let-go notice of the first is
    // already in the timeline, and so shows that an older one is not picked up.
    for (const auto& [outcome, notice] :
         {std::pair{SessionStore::Outcome::letGo(), std::optional<QString>("Quillaro quit \u2014 Claude Code was let go")},
          std::pair{SessionStore::Outcome::abandoned(), std::optional<QString>()}}) {
        const PendingRequest held = request(PendingKind::reply, "Waiting", std::nullopt);
        store.addPending(held, key);
        store.resolvePending(held.id, key, outcome);
        // This is a copy of the stored chat: the message pushed below does not reach the store or
        // the next pass.
        quillaro::Session s = *store.session(key);
        EXPECT_EQ(map(s, SessionStatus::finished).letGoNotice, notice);
        s.timeline.push_back(item(TimelineKind::message, "Hello again", kNow));
        EXPECT_EQ(map(s, SessionStatus::working).letGoNotice, std::nullopt);
    }
}

// An idle chat with an empty timeline, or with nothing but a session entry, is hidden. A working
// status, a pending request or an entry of another kind is enough to show it, and each is tried
// without the other two.
TEST(SessionRecords, AChatThatOnlyStartedIsNotShown) {
    auto s = chat();
    s.status = quillaro::SessionStatus::idle;
    EXPECT_FALSE(isShown(s));
    s.timeline = {item(TimelineKind::session, "Started", kNow)};
    EXPECT_FALSE(isShown(s));
    s.status = quillaro::SessionStatus::working;
    EXPECT_TRUE(isShown(s));
    s.status = quillaro::SessionStatus::idle;
    s.pending = {request(PendingKind::reply, "Q", std::nullopt)};
    EXPECT_TRUE(isShown(s));
    s.pending.clear();
    s.timeline.push_back(item(TimelineKind::notice, "Noted", kNow));
    EXPECT_TRUE(isShown(s));
}

}  // namespace
}  // namespace quillaro::app
