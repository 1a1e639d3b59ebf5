/*
 * The tests drive a session store with agent events, permission and reply requests and direct
 * setters, then check the chat's record, its timeline entries and the changes reported. Two time
 * sources are in play: an event carries its own time, while asked requests, receipts and logged
 * replies are stamped from the hand-moved clock, so a test that mixes them has to keep both in
 * step. The fixture gathers reported changes in one list, which tests clear just before the step
 * they measure. The last tests look at the shared records themselves, comparing pointers and
 * addresses to tell a copied record from a reused one.
 */
#include "core/model/session_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/text.h"

namespace quillaro {
namespace {

// Event times are offsets from here. Expected times are computed with the same sum as in event(),
// so even a step at 10.9 can be compared exactly.
constexpr Date T0 = 1'700'000'000.0;
const SessionKey kKey{AgentKind::claude, "s1"};

// Absent and empty are different inputs: an absent title makes the store fall back on its own
// words, such as "Notification" or "Session ended".
struct Ev {
    EventKind kind;
    double at = 0;  // seconds after T0
    std::optional<std::string> title = std::nullopt;
    std::optional<std::string> detail = std::nullopt;
    std::optional<std::string> toolName = std::nullopt;
};

// Project path, model and transcript path stay unset; a test that needs them sets them on the
// result. A negative offset gives an event in the past, which the prune test uses to age chats
// without moving the clock.
AgentEvent event(const Ev& e, const SessionKey& key = kKey) {
    AgentEvent event;
    event.agent = key.agent;
    event.sessionId = key.id;
    event.kind = e.kind;
    event.title = e.title;
    event.detail = e.detail;
    event.toolName = e.toolName;
    event.receivedAt = T0 + e.at;
    event.hookEvent = "Test";
    return event;
}

// "kind:text" or "kind:text|detail" for the entries a step added.
std::vector<std::string> entriesSince(const Session& s, size_t from) {
    // The start is an index, so this fits only steps that trim nothing: with 200 entries before
    // and after, an addition would go unseen. A start equal to the size gives an empty list.
    std::vector<std::string> out;
    for (size_t i = from; i < s.timeline.size(); ++i) {
        const auto& item = s.timeline[i];
        // The bar appears whenever a detail is present, so an empty detail would read "kind:text|"
        // and differ from no detail at all.
        out.push_back(std::string(rawValue(item.kind)) + ":" + std::string(item.text()) +
                      (item.detail() ? "|" + std::string(*item.detail()) : ""));
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty store, an
// empty change list and the clock at T0.
class SessionStoreTest : public ::testing::Test {
protected:
    SessionStoreTest() {
        store.onChange = [this](const StoreChange& change) { changes.push_back(change); };
    }
    // The last two fields are the clock's time at this call and 300 s later. A test that advances
    // the clock between building and adding a request can therefore tell the request's own time
    // from the time of its timeline entry.
    PendingRequest request(PendingKind kind, std::string title, std::optional<std::string> detail = std::nullopt) {
        return {UUID::random(), kind, std::move(title), std::move(detail), clock.now(), clock.now() + 300};
    }

    // Must stay declared above the store: members are initialised in declaration order, and the
    // store is built from this clock.
    ManualClock clock{T0};
    SessionStore store{clock};
    std::vector<StoreChange> changes;
};

// One step of a chat's life: an event, or a request added or resolved, and
// what the chat shows afterwards.
struct Step {
    Ev ev;
    SessionStatus status;
    // An empty list is a real expectation: the step must add no entry.
    std::vector<std::string> added;
    bool reported = true;
};

// All steps act on one chat in order, so a step's expected status and entries depend on the steps
// before it.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// Checks status, new entries, activity time and report count after each single event. The tool
// name picks the entry's kind: "Bash" gives shell, "MultiEdit" edit and "view_file" read, while
// "WebFetch" or no name at all gives plain tool.
TEST_F(SessionStoreTest, EventSequences) {
    using K = EventKind;
    using S = SessionStatus;
    // Two sequences probe time limits. After an interruption at 1, a tool finishing at 10.9 (9.9 s
    // later) leaves the chat idle and adds nothing, while a tool starting at 11 (10 s later) sets
    // it working; turnFinished gets through after only 2 s. A prompt repeated 119 s after its
    // entry adds none, but at 240 it adds one again. A prompt without text is compared too: the
    // one at 241 adds "You", the one at 242 nothing.
    const Sequence sequences[] = {
        {"first sessionStarted",
         {{{K::sessionStarted, 0, "Refactor", "from the CLI"}, S::idle, {"session:Session started|from the CLI"}}}},
        {"first toolStarted",
         {{{K::toolStarted, 0, "Running ls"}, S::working, {}}}},
        {"tools by kind",
         {{{K::toolFinished, 1, "Ran ls", "ls", "Bash"}, S::working, {"shell:Ran ls|ls"}},
          {{K::toolFinished, 2, std::nullopt, std::nullopt, "MultiEdit"}, S::working, {"edit:Tool finished"}},
          {{K::toolFinished, 3, "Read a.txt", std::nullopt, "view_file"}, S::working, {"read:Read a.txt"}},
          {{K::toolFinished, 4, "Fetched", std::nullopt, "WebFetch"}, S::working, {"tool:Fetched"}},
          {{K::toolFinished, 5, "Ran", std::nullopt, std::nullopt}, S::working, {"tool:Ran"}}}},
        {"turn, notification, compaction, error",
         {{{K::message, 1, std::nullopt, "partial answer"}, S::working, {}},
          {{K::turnFinished, 2}, S::finished, {"message:Finished the turn|partial answer"}},
          {{K::notification, 3, std::nullopt, "Claude needs your attention"}, S::finished, {"notice:Claude needs your attention"}},
          {{K::notification, 4, "Heads up", "more"}, S::finished, {"notice:Heads up|more"}},
          {{K::notification, 5}, S::finished, {"notice:Notification"}},
          {{K::compaction, 6}, S::finished, {"compaction:Context compacted"}},
          {{K::permissionRequested, 7, "Bash"}, S::finished, {}},
          {{K::error, 8, "API error", "overloaded"}, S::error, {"error:API error|overloaded"}},
          {{K::working, 9}, S::working, {}}}},
        {"ended chat starts again",
         {{{K::sessionEnded, 1, std::nullopt, "bye"}, S::ended, {"session:Session ended|bye"}},
          {{K::sessionStarted, 2}, S::idle, {"session:Session started"}}}},
        {"interruption holds back stragglers for 10 s",
         {{{K::toolStarted, 0, "Running tests"}, S::working, {}},
          {{K::interrupted, 1}, S::idle, {"notice:Interrupted"}},
          {{K::toolFinished, 10.9, "Ran tests", std::nullopt, "Bash"}, S::idle, {}},
          {{K::toolStarted, 11, "Again"}, S::working, {}}}},
        {"turnFinished right after an interruption applies",
         {{{K::interrupted, 1, "Stopped by you"}, S::idle, {"notice:Stopped by you"}},
          {{K::turnFinished, 3, std::nullopt, "ok"}, S::finished, {"message:Finished the turn|ok"}},
          {{K::message, 4}, S::working, {}}}},
        {"prompt repeating a recent reply adds no entry",
         {{{K::userPrompt, 0, std::nullopt, "Run the tests."}, S::working, {"reply:You|Run the tests."}},
          {{K::userPrompt, 119, std::nullopt, "Run the tests."}, S::working, {}},
          {{K::userPrompt, 240, std::nullopt, "Run the tests."}, S::working, {"reply:You|Run the tests."}},
          {{K::userPrompt, 241}, S::working, {"reply:You"}},
          {{K::userPrompt, 242}, S::working, {}}}},
    };
    for (const auto& sequence : sequences) {
        // A store per sequence lets them all use kKey without inheriting entries or an
        // interruption from the one before.
        SessionStore fresh{clock};
        size_t reports = 0;
        fresh.onChange = [&](const StoreChange&) { ++reports; };
        SCOPED_TRACE(sequence.name);
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Before the first step the chat does not exist, which counts as zero entries.
            size_t before = fresh.session(kKey) ? fresh.session(kKey)->timeline.size() : 0;
            Session s = *fresh.apply(event(step.ev));
            EXPECT_EQ(s.status, step.status);
            EXPECT_EQ(entriesSince(s, before), step.added);
            // This holds for held-back events as well: the straggler at 10.9 changes neither
            // status nor timeline, yet still moves the last activity.
            EXPECT_EQ(s.lastActivityAt, T0 + step.ev.at);
            EXPECT_EQ(fresh.session(kKey), s);
            // Exactly one report per event, including steps that add no entry, such as a repeated
            // prompt.
            EXPECT_EQ(reports, i + 1);
        }
    }
}

// Follows one chat through events that each carry only some fields, to show which stored values an
// absent field keeps and which it clears.
TEST_F(SessionStoreTest, FirstEventCreatesTheChatAndLaterEventsRefreshIt) {
    AgentEvent first = event({EventKind::toolStarted, 5, "Running ls"});
    first.projectPath = "/p";
    Session s = *store.apply(first);
    EXPECT_EQ(s.startedAt, T0 + 5);
    EXPECT_EQ(s.lastActivityAt, T0 + 5);
    EXPECT_EQ(s.projectPath, "/p");
    EXPECT_EQ(s.currentAction, "Running ls");

    // Going back from 5 to 2 moves the last activity back, but the start time stays at 5. The
    // project path is absent here and survives from the first event.
    AgentEvent later = event({EventKind::working, 2});  // earlier than the stored time: taken anyway
    later.model = "opus";
    later.transcriptPath = "/t.jsonl";
    s = *store.apply(later);
    EXPECT_EQ(s.lastActivityAt, T0 + 2);
    EXPECT_EQ(s.startedAt, T0 + 5);
    EXPECT_EQ(s.projectPath, "/p");
    EXPECT_EQ(s.model, "opus");
    EXPECT_EQ(s.transcriptPath, "/t.jsonl");
    EXPECT_EQ(s.currentAction, "Running ls");  // working without a title keeps it

    // Unlike a working event, toolStarted without a title clears the current action, so the old
    // "Running ls" is not shown for a new tool.
    s = *store.apply(event({EventKind::toolStarted, 3}));
    EXPECT_FALSE(s.currentAction);
    s = *store.apply(event({EventKind::error, 4, "Boom"}));
    EXPECT_EQ(s.lastMessage, "Boom");
    // An error without a title keeps the earlier message; a user prompt, next, clears it.
    s = *store.apply(event({EventKind::error, 5}));
    EXPECT_EQ(s.lastMessage, "Boom");
    s = *store.apply(event({EventKind::userPrompt, 6, std::nullopt, "go"}));
    EXPECT_FALSE(s.lastMessage);
    s = *store.apply(event({EventKind::sessionEnded, 7}));
    EXPECT_EQ(s.endedAt, T0 + 7);
    // Any leftover end time has to go when the chat resumes, or it would be working and ended at
    // once. A chat closed through markEndedByYou is stricter and ignores late tool events.
    s = *store.apply(event({EventKind::message, 8}));
    EXPECT_EQ(s.status, SessionStatus::working);
    EXPECT_FALSE(s.endedAt);
}

TEST_F(SessionStoreTest, DetailsAreCutTitlesNeverAndTheTimelineKeeps200) {
    std::string longTitle(5000, 't');
    // The thumb and its skin tone are two scalars of 4 bytes that form one character, the 2000th;
    // "x" is the 2001st. The text has 1999 + 8 + 1 = 2008 bytes and the cut must keep 2007.
    // Counting scalars instead would keep the thumb and lose its skin tone.
    std::string detail = std::string(1999, 'd') + "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" + "x";  // a 2-scalar cluster at 2000
    Session s = *store.apply(event({EventKind::compaction, 0, longTitle, detail}));
    EXPECT_EQ(s.timeline.back().text(), longTitle);
    EXPECT_EQ(s.timeline.back().detail(), detail.substr(0, detail.size() - 1));

    // With the long-titled entry this makes 201 additions, so exactly the oldest is dropped and
    // "1" becomes the front.
    for (int i = 1; i <= 200; ++i) s = *store.apply(event({EventKind::compaction, double(i), std::to_string(i)}));
    ASSERT_EQ(s.timeline.size(), 200u);
    EXPECT_EQ(s.timeline.front().text(), "1");
    EXPECT_EQ(s.timeline.back().text(), "200");

    // A timeline restored above the limit is cut back at the next addition.
    Session big = s;
    // A copy of the 200 entries under a new key, grown to 250. The next event makes 251, so 51 go
    // from the front and the entry at index 51, titled "52", comes first.
    big.key = {AgentKind::codex, "big"};
    for (int i = 0; i < 50; ++i) big.timeline.push_back({UUID::random(), T0, TimelineKind::notice, "extra", std::nullopt});
    store.restore({big});
    Session after = *store.apply(event({EventKind::compaction, 300, "last"}, big.key));
    ASSERT_EQ(after.timeline.size(), 200u);
    EXPECT_EQ(after.timeline.back().text(), "last");
    EXPECT_EQ(after.timeline.front().text(), big.timeline[51].text());
}

// One character of a letter and a million accents counts as one: bytes bound
// every text a chat keeps all the same, and the cut leaves whole scalars.
TEST_F(SessionStoreTest, OneHugeCharacterIsBoundedInBytes) {
    // Each accent takes 2 bytes, so this is 2,000,001 bytes in a single character. A limit that
    // counts only characters would let all of it through.
    std::string huge = "a";
    for (int i = 0; i < 1'000'000; ++i) huge += "\xcc\x81";
    // The turn's end comes last because a user prompt clears the last message, and that message is
    // passed to setTurnAnswer below.
    const std::vector<Ev> events{
        {EventKind::sessionStarted, 0, huge, huge},
        {EventKind::userPrompt, 1, std::nullopt, huge},
        {EventKind::toolStarted, 2, huge},
        {EventKind::notification, 3, huge, huge},
        {EventKind::turnFinished, 4, std::nullopt, huge},
    };
    Session s;
    for (const Ev& e : events) s = *store.apply(event(e));
    store.setTitle(huge, kKey);
    // Passes the turn's time and its message as the store kept it, already cut, rather than the
    // huge original.
    store.setTurnAnswer(kKey, T0 + 4, s.lastMessage, huge);
    s = *store.chat(kKey);
    // A missing text becomes empty and fails the last check, so a cut that throws away the whole
    // oversized character does not pass either.
    for (const std::string& text : {s.title.value_or(""), s.lastMessage.value_or("")}) {
        EXPECT_LE(text.size(), SessionStore::textByteLimit);
        EXPECT_TRUE(isValidUTF8(text));
        EXPECT_FALSE(text.empty());
    }
    for (const TimelineItem& item : s.timeline) {
        EXPECT_LE(item.text().size(), SessionStore::textByteLimit);
        // Details have a byte limit of their own, apart from the one for titles and messages. An
        // entry without a detail passes as empty.
        EXPECT_LE(item.detail().value_or("").size(), SessionStore::detailByteLimit);
        EXPECT_TRUE(isValidUTF8(item.detail().value_or("")));
    }
    // The current action is kept outside the timeline, so the loop above does not cover it.
    store.apply(event({EventKind::toolStarted, 5, huge}));
    EXPECT_LE(store.chat(kKey)->currentAction.value_or("").size(), SessionStore::textByteLimit);
}

// While requests are pending they decide the status, and a permission request outranks a reply
// request. Each request leaves once, with one receipt, and the status then follows whatever is
// still pending.
TEST_F(SessionStoreTest, PendingRequestsHoldTheStatusAndReceiptsEndThem) {
    store.apply(event({EventKind::toolStarted, 0}));
    changes.clear();
    PendingRequest ask = request(PendingKind::permission, "Run make", "make -j8");
    PendingRequest wait = request(PendingKind::reply, "Claude is waiting");
    // Moved after both requests are built: the entry's time of T0 + 5 shows that the store stamps
    // it when the request is added, not with the request's own time.
    clock.advance(5);
    store.addPending(ask, kKey);
    store.addPending(wait, kKey);
    Session s = *store.session(kKey);
    EXPECT_EQ(s.status, SessionStatus::needsPermission);
    EXPECT_EQ(s.lastActivityAt, T0);  // adding does not count as activity
    // toolStarted adds no entry, so counting from 0 shows just the two that the requests left.
    EXPECT_EQ(entriesSince(s, 0), (std::vector<std::string>{"permission:Asked: Run make|make -j8", "message:Waiting for your reply"}));
    EXPECT_EQ(s.timeline[0].time, T0 + 5);

    // Events keep the waiting status while anything is pending.
    for (EventKind kind : {EventKind::working, EventKind::toolStarted, EventKind::toolFinished, EventKind::message,
                           EventKind::turnFinished, EventKind::sessionStarted, EventKind::userPrompt})
        EXPECT_EQ(store.apply(event({kind, 6}))->status, SessionStatus::needsPermission) << rawValue(kind);
    EXPECT_EQ(store.session(kKey)->pending.size(), 2u);

    // An id that is not pending changes nothing and reports nothing.
    changes.clear();
    Session before = *store.session(kKey);
    store.resolvePending(UUID::random(), kKey, SessionStore::Outcome::allowed());
    // The id is pending, but in another chat: a request is found only under the key of the chat
    // that holds it.
    store.resolvePending(ask.id, {AgentKind::codex, "s1"}, SessionStore::Outcome::allowed());
    EXPECT_EQ(*store.session(kKey), before);
    EXPECT_TRUE(changes.empty());

    // The clock now stands at T0 + 15. Resolving counts as activity, unlike adding, so this
    // becomes the last activity.
    clock.advance(10);
    store.resolvePending(ask.id, kKey, SessionStore::Outcome::allowed());
    s = *store.session(kKey);
    // The reply request is still open, so the chat goes on waiting instead of returning to work.
    EXPECT_EQ(s.status, SessionStatus::waitingReply);
    EXPECT_EQ(s.lastActivityAt, T0 + 15);
    EXPECT_EQ(s.timeline.back().text(), "You allowed: Run make");
    ASSERT_EQ(changes.size(), 1u);
    // The request list is empty because this one was answered; requests that leave without an
    // answer are listed there instead.
    EXPECT_EQ(changes[0], (StoreChange{StoreChange::Kind::pending, kKey, {}}));

    store.resolvePending(ask.id, kKey, SessionStore::Outcome::denied());  // second time: nothing
    EXPECT_EQ(store.session(kKey)->timeline.size(), s.timeline.size());

    // With the last request gone the chat works again. The reply is kept as the entry's detail
    // under the same limit of 2000 characters as an event's.
    store.resolvePending(wait.id, kKey, SessionStore::Outcome::replied(std::string(3000, 'r')));
    s = *store.session(kKey);
    EXPECT_EQ(s.status, SessionStatus::working);
    EXPECT_FALSE(s.lastMessage);
    EXPECT_EQ(s.timeline.back().text(), "You replied");
    EXPECT_EQ(s.timeline.back().detail(), std::string(2000, 'r'));
    EXPECT_TRUE(s.pending.empty());
}

// Each outcome leaves its own receipt and status. For those without an answer (timed out,
// abandoned, let go) the status depends on the request: a permission leaves the chat idle, a reply
// leaves it finished. A withdrawn permission counts as answered elsewhere, so the chat is working.
TEST_F(SessionStoreTest, ReceiptsByOutcome) {
    struct Case {
        AgentKind agent;
        PendingKind kind;
        SessionStore::Outcome outcome;
        std::string entry;
        SessionStatus status;
    } cases[] = {
        {AgentKind::claude, PendingKind::permission, SessionStore::Outcome::allowed(), "permission:You allowed: T", SessionStatus::working},
        {AgentKind::claude, PendingKind::permission, SessionStore::Outcome::denied(), "permission:You denied: T", SessionStatus::working},
        {AgentKind::claude, PendingKind::reply, SessionStore::Outcome::letStop(), "notice:You let it stop", SessionStatus::finished},
        {AgentKind::codex, PendingKind::permission, SessionStore::Outcome::timedOut(),
         "notice:No answer in Quillaro \u2014 asking in Codex|T", SessionStatus::idle},
        {AgentKind::codex, PendingKind::reply, SessionStore::Outcome::timedOut(), "notice:No reply \u2014 it stopped", SessionStatus::finished},
        {AgentKind::cursor, PendingKind::permission, SessionStore::Outcome::withdrawn(), "notice:Answered in Cursor|T", SessionStatus::working},
        {AgentKind::claude, PendingKind::permission, SessionStore::Outcome::abandoned(),
         "notice:Claude Code stopped waiting for an answer|T", SessionStatus::idle},
        {AgentKind::codex, PendingKind::reply, SessionStore::Outcome::abandoned(),
         "notice:Codex stopped waiting for a reply", SessionStatus::finished},
        {AgentKind::antigravity, PendingKind::reply, SessionStore::Outcome::replied("yes"), "reply:You replied|yes", SessionStatus::working},
        {AgentKind::cursor, PendingKind::permission, SessionStore::Outcome::letGo(),
         "notice:Quillaro quit \u2014 Cursor was let go|T", SessionStatus::idle},
        {AgentKind::claude, PendingKind::reply, SessionStore::Outcome::letGo(),
         "notice:Quillaro quit \u2014 Claude Code was let go|T", SessionStatus::finished},
    };
    // The chat is removed at the end of each round because several cases share an agent and so the
    // same key.
    for (const auto& c : cases) {
        SessionKey key{c.agent, "k"};
        store.apply(event({EventKind::toolStarted, 0}, key));
        PendingRequest r = request(c.kind, "T");
        store.addPending(r, key);
        store.resolvePending(r.id, key, c.outcome);
        Session s = *store.session(key);
        // Adding the request already left an entry, so only the last one is the receipt.
        EXPECT_EQ(entriesSince(s, s.timeline.size() - 1), std::vector<std::string>{c.entry});
        EXPECT_EQ(s.status, c.status) << c.entry;
        store.remove(key);
    }
    // An empty title still leads with the words.
    store.apply(event({EventKind::toolStarted, 0}));
    PendingRequest empty = request(PendingKind::permission, "");
    store.addPending(empty, kKey);
    store.resolvePending(empty.id, kKey, SessionStore::Outcome::allowed());
    EXPECT_EQ(entriesSince(*store.session(kKey), 0), (std::vector<std::string>{"permission:Asked: ", "permission:You allowed: "}));
}

// An interruption or an end drops open requests without a receipt, so the report has to name them
// for a listener that tracks them.
TEST_F(SessionStoreTest, RequestsLeavingWithoutAnAnswerAreReported) {
    for (EventKind kind : {EventKind::interrupted, EventKind::sessionEnded}) {
        store.apply(event({EventKind::toolStarted, 0}));
        PendingRequest r1 = request(PendingKind::permission, "a"), r2 = request(PendingKind::reply, "b");
        store.addPending(r1, kKey);
        store.addPending(r2, kKey);
        changes.clear();
        Session s = *store.apply(event({kind, 1}));
        EXPECT_TRUE(s.pending.empty());
        ASSERT_EQ(changes.size(), 1u);
        // One report for the event, not one per request, with both requests in the order they were
        // added.
        EXPECT_EQ(changes[0], (StoreChange{StoreChange::Kind::session, kKey, {r1, r2}}));
        store.resolvePending(r1.id, kKey, SessionStore::Outcome::timedOut());  // too late: no receipt
        EXPECT_EQ(store.session(kKey)->timeline.size(), s.timeline.size());
        store.remove(kKey);
    }

    // An error keeps the requests (and shows the error).
    store.apply(event({EventKind::toolStarted, 0}));
    PendingRequest r = request(PendingKind::permission, "a");
    store.addPending(r, kKey);
    // Only the status changes to error here; the request can still be resolved by its id, since it
    // remains pending.
    EXPECT_EQ(store.apply(event({EventKind::error, 1}))->pending, std::vector<PendingRequest>{r});

    changes.clear();
    store.remove(kKey);
    store.remove(kKey);
    // The first removal lists the request that was still open. The second finds no chat and is
    // reported all the same, with an empty list.
    EXPECT_EQ(changes, (std::vector<StoreChange>{{StoreChange::Kind::removed, kKey, {r}}, {StoreChange::Kind::removed, kKey, {}}}));
}

// A chat closed with markEndedByYou ignores late events entirely, while a user prompt reopens it
// and clears what the closing had stored.
TEST_F(SessionStoreTest, ChatEndedHereWakesOnlyForANewStart) {
    store.apply(event({EventKind::toolStarted, 0}));
    store.markEndedByYou(kKey, T0 + 1, 3, std::vector<std::string>{"bye"});
    changes.clear();
    Session before = *store.session(kKey);
    // The unchanged record comes back, down to its last activity, and nothing is reported. A chat
    // ended by a sessionEnded event would take such events and report them.
    EXPECT_EQ(*store.apply(event({EventKind::toolFinished, 50, "late"})), before);
    EXPECT_EQ(*store.session(kKey), before);
    EXPECT_TRUE(changes.empty());

    Session s = *store.apply(event({EventKind::userPrompt, 60, std::nullopt, "again"}));
    EXPECT_EQ(s.status, SessionStatus::working);
    EXPECT_FALSE(s.endedByYouAt);
    EXPECT_FALSE(s.userMessagesAtEnd);
    EXPECT_FALSE(s.sentBeforeEnd);
    EXPECT_EQ(s.timeline.back().text(), "You");
}

// Restoring drops pending requests, turns chats that can no longer be trusted as busy to idle, and
// reports nothing.
TEST_F(SessionStoreTest, RestoreQuietensSavedChats) {
    // The third argument is the seconds of quiet before T0; a negative one puts the last activity
    // in the future.
    auto saved = [](std::string id, SessionStatus status, double quiet) {
        Session s;
        s.key = {AgentKind::codex, std::move(id)};
        s.status = status;
        s.lastActivityAt = T0 - quiet;
        s.currentAction = "busy";
        s.interruptedAt = T0 - 1000;
        return s;
    };
    Session waiting = saved("w", SessionStatus::waitingReply, 5);
    waiting.pending.push_back({UUID::random(), PendingKind::reply, "q", std::nullopt, 0, 1});
    Session older = saved("dup", SessionStatus::error, 5);
    // The limit for a working chat is 600 s: 599 stays working, 600 becomes idle, and a time 30 s
    // ahead counts as recent. The waiting chat goes idle after only 5 s because its request does
    // not survive, while a finished chat keeps its status after 5000 s.
    store.restore({saved("599", SessionStatus::working, 599), saved("600", SessionStatus::working, 600),
                   saved("future", SessionStatus::working, -30), waiting, saved("f", SessionStatus::finished, 5000),
                   older, saved("dup", SessionStatus::ended, 5)});
    EXPECT_TRUE(changes.empty());
    auto status = [&](const std::string& id) { return store.session({AgentKind::codex, id})->status; };
    EXPECT_EQ(status("599"), SessionStatus::working);
    EXPECT_EQ(status("600"), SessionStatus::idle);
    EXPECT_EQ(status("future"), SessionStatus::working);
    EXPECT_EQ(status("w"), SessionStatus::idle);
    EXPECT_EQ(status("f"), SessionStatus::finished);
    EXPECT_EQ(status("dup"), SessionStatus::ended);  // the later entry wins
    Session w = *store.session({AgentKind::codex, "w"});
    EXPECT_TRUE(w.pending.empty());
    EXPECT_FALSE(w.currentAction);
    // The interruption's time survives the restore, although the current action is cleared.
    EXPECT_EQ(w.interruptedAt, T0 - 1000);
}

// Pruning goes by last activity, not status: the removed chat is still marked working.
TEST_F(SessionStoreTest, PruneKeepsRecentAndWaitingChats) {
    auto add = [&](std::string id, double quiet) {
        SessionKey key{AgentKind::claude, std::move(id)};
        store.apply(event({EventKind::toolStarted, -quiet}, key));
        return key;
    };
    // The limit itself is kept: 86400 s of quiet stays and 86400.5 s goes.
    SessionKey exact = add("exact", 86400), old = add("old", 86400.5), held = add("held", 200000), fresh = add("fresh", 10);
    // Adding a request is no activity, so this chat remains 200000 s quiet. Only its open request
    // saves it, and it still sorts last.
    store.addPending(request(PendingKind::reply, "q"), held);
    changes.clear();
    store.prune(86400);
    EXPECT_EQ(changes, (std::vector<StoreChange>{{StoreChange::Kind::removed, old, {}}}));
    auto left = store.snapshot();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0].key, fresh);  // latest activity first
    EXPECT_EQ(left[1].key, exact);
    EXPECT_EQ(left[2].key, held);
}

// Calls for an unknown chat create nothing and report nothing. For a known chat, changes to the
// title and the waiting state are reported, while host, process id, transcript step and message
// count are stored silently.
TEST_F(SessionStoreTest, SettersReportOnlyWhereTheySaySo) {
    SessionKey missing{AgentKind::cursor, "none"};
    store.setTitle("t", missing);
    store.setWaitingInApp(missing, SessionStatus::waitingReply);
    store.setTranscriptStep(missing, 3);
    store.logReply(missing, "hi");
    store.addPending(request(PendingKind::reply, "q"), missing);
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(store.session(missing));

    store.apply(event({EventKind::turnFinished, 0}));
    changes.clear();
    store.setTitle("Title", kKey);
    store.setTitle("Title", kKey);
    EXPECT_EQ(changes.size(), 1u);

    // Negative steps are ignored and the step only moves forward: after 0, 7 and 5 it is 7.
    store.setTranscriptStep(kKey, -1);
    EXPECT_FALSE(store.session(kKey)->transcriptStep);
    store.setTranscriptStep(kKey, 0);
    store.setTranscriptStep(kKey, 7);
    store.setTranscriptStep(kKey, 5);
    EXPECT_EQ(store.session(kKey)->transcriptStep, 7);

    store.setHost("code", kKey);
    store.setAgentPid(99, kKey);
    store.setMessagesAtEnd(kKey, 4);
    EXPECT_EQ(changes.size(), 1u);
    Session s = *store.session(kKey);
    EXPECT_EQ(s.hostApp, "code");
    EXPECT_EQ(s.agentPid, 99);
    EXPECT_EQ(s.userMessagesAtEnd, 4);
    store.clearEndedByYou(kKey);
    EXPECT_FALSE(store.session(kKey)->userMessagesAtEnd);

    store.setWaitingInApp(kKey, std::nullopt);  // finished stays finished, still reported
    EXPECT_EQ(store.session(kKey)->status, SessionStatus::finished);
    EXPECT_EQ(changes.size(), 2u);
    // Clearing a waiting state always leads to working here; the finished status from before the
    // wait is not brought back.
    store.setWaitingInApp(kKey, SessionStatus::waitingReply);
    store.setWaitingInApp(kKey, std::nullopt);
    EXPECT_EQ(store.session(kKey)->status, SessionStatus::working);

    PendingRequest r = request(PendingKind::permission, "p");
    store.addPending(r, kKey);
    changes.clear();
    // An open request wins over the state seen in the app: the call changes nothing and reports
    // nothing.
    store.setWaitingInApp(kKey, SessionStatus::finished);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(store.session(kKey)->status, SessionStatus::needsPermission);

    clock.advance(30);
    // A logged reply sets the chat working even though a permission request is still open, and
    // leaves that request in place. The echo at 40 comes 10 s after it, well within the time in
    // which a repeated text adds no entry.
    store.logReply(kKey, "keep going");
    s = *store.session(kKey);
    EXPECT_EQ(s.status, SessionStatus::working);
    EXPECT_EQ(s.pending.size(), 1u);
    EXPECT_EQ(s.lastActivityAt, T0 + 30);
    EXPECT_EQ(s.timeline.back().text(), "You replied");
    EXPECT_EQ(changes, (std::vector<StoreChange>{{StoreChange::Kind::session, kKey, {}}}));
    // The reply's echo from the agent adds no "You" entry.
    EXPECT_EQ(store.apply(event({EventKind::userPrompt, 40, std::nullopt, "keep going"}))->timeline.size(), s.timeline.size());
}

// A change stores a new record and leaves the old one to its holders, so a reader can keep using a
// record without a lock or a copy.
TEST_F(SessionStoreTest, RecordsTakenBeforeAChangeStayAsTheyWere) {
    const SessionKey other{AgentKind::codex, "s2"};
    store.apply(event({EventKind::toolFinished, 1, "Ran ls", "ls", "Bash"}));
    store.apply(event({EventKind::turnFinished, 2}, other));
    // These are the shared records themselves, while the snapshot holds separate copies. Comparing
    // the two at the end reveals any write into a shared record.
    const std::vector<SharedSession> before = store.chats();
    const std::vector<Session> copied = store.snapshot();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0]->key, other);  // latest activity first, as the snapshot
    EXPECT_EQ(*before[0], copied[0]);
    EXPECT_EQ(*before[1], copied[1]);

    // Every kind of change to the first chat, then its removal.
    store.apply(event({EventKind::toolFinished, 3, "Ran make", "make", "Bash"}));
    store.setTitle("Renamed", kKey);
    store.addPending(request(PendingKind::permission, "Run rm"), kKey);
    store.setHost("code", kKey);
    store.setAgentPid(7, kKey);
    store.setTranscriptStep(kKey, 4);
    store.markEndedByYou(kKey, T0 + 5, 2, std::vector<std::string>{"hi"});
    SharedSession changed = store.chat(kKey);
    // Compares pointers, not contents: the store must now hold a different record.
    EXPECT_NE(changed, before[1]);
    EXPECT_EQ(changed->title, "Renamed");
    // Two finished tools and one asked permission; the setters and the ending add no entries.
    EXPECT_EQ(changed->timeline.size(), 3u);
    store.remove(kKey);
    EXPECT_EQ(store.chat(kKey), nullptr);
    EXPECT_EQ(*before[1], copied[1]);
    EXPECT_EQ(changed->title, "Renamed");  // a record held is never freed under its holder

    // The chat nobody changed is the very record shared before: no copy.
    EXPECT_EQ(store.chat(other), before[0]);
    // Nor does a setter that changes nothing make one.
    store.setHost("code", other);
    // The first setHost did change the chat and so made a new record. Repeating the same host, or
    // passing a negative step, must leave this very pointer in place.
    SharedSession withHost = store.chat(other);
    store.setHost("code", other);
    store.setTranscriptStep(other, -1);
    EXPECT_EQ(store.chat(other), withHost);
}

// A change copies the chat's record, but its timeline's entries only when it
// changes them: a record held from before keeps what it showed.
TEST_F(SessionStoreTest, AChangeCopiesTheTimelineOnlyWhenItChangesIt) {
    store.apply(event({EventKind::toolFinished, 1, "Ran ls", "ls", "Bash"}));
    store.apply(event({EventKind::turnFinished, 2, std::nullopt, "Draft"}));
    const SharedSession held = store.chat(kKey);
    store.apply(event({EventKind::toolStarted, 3, "Running make"}));
    const SharedSession started = store.chat(kKey);
    ASSERT_NE(started, held);
    EXPECT_EQ(started->currentAction, "Running make");
    // Equal addresses mean that both records share one set of entries: toolStarted changed the
    // current action but not the timeline.
    EXPECT_EQ(&started->timeline.front(), &held->timeline.front());

    // Rewrites the detail of an existing entry, found here by the turn's time and its earlier
    // text. The entries have to be copied first, or both older records would show the new answer.
    store.setTurnAnswer(kKey, T0 + 2, "Draft", "Final answer");
    const SharedSession answered = store.chat(kKey);
    EXPECT_EQ(answered->timeline.back().detail(), "Final answer");
    EXPECT_EQ(held->timeline.back().detail(), "Draft");
    EXPECT_EQ(started->timeline.back().detail(), "Draft");
    EXPECT_NE(&answered->timeline.front(), &held->timeline.front());
    // An addition must also leave the earlier record's entries alone: it still has 2 while the
    // store's has 3.
    store.apply(event({EventKind::toolFinished, 4, "Ran make", "make", "Bash"}));
    EXPECT_EQ(answered->timeline.size(), 2u);
    EXPECT_EQ(store.chat(kKey)->timeline.size(), 3u);
}

// Odd numbers start a tool and are working, even ones finish a turn. The filter keeps 1, 3 and 5,
// and the order by latest activity turns them round.
TEST_F(SessionStoreTest, ChatsKeepsThoseAskedForLatestFirst) {
    for (int i = 0; i < 6; ++i)
        store.apply(event({i % 2 ? EventKind::toolStarted : EventKind::turnFinished, double(i)},
                          {AgentKind::claude, std::to_string(i)}));
    std::vector<std::string> working;
    for (const SharedSession& chat : store.chats([](const Session& s) { return s.status == SessionStatus::working; }))
        working.push_back(chat->key.id);
    EXPECT_EQ(working, (std::vector<std::string>{"5", "3", "1"}));
}

TEST_F(SessionStoreTest, OnChangeMayCallTheStoreAgain) {
    std::vector<Session> seen;
    // The callback reads the store from inside apply, so the store must not hold a non-recursive
    // lock while it reports, or this would hang. It must also store the change first: the callback
    // already finds the new chat, idle.
    store.onChange = [&](const StoreChange& change) {
        if (auto s = store.session(change.key)) seen.push_back(*s);
    };
    store.apply(event({EventKind::sessionStarted, 0}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].status, SessionStatus::idle);
}

}  // namespace
}  // namespace quillaro
