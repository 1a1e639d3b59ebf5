/*
 * Checks how Session records are written to JSON, read back and summarised for display. The coding
 * tests build a record or a literal JSON text, pass it through toJSON and fromJSON, and compare
 * whole sessions, the written text or single fields. They fix which fields may be missing, which
 * values are refused, and that a missing optional stays distinct from an empty one. The remaining
 * tests cover the values a session derives from its fields, namely name, title, running time and
 * effective status, and then the text form of UUIDs. No state passes from one test to another.
 */
#include "core/model/session.h"

#include <gtest/gtest.h>

#include "core/json/json_coding.h"

namespace quillaro {
namespace {

// Sets each optional that the minimal record later expects to be missing, so one round trip covers
// them all. The texts hold quotes, a newline and slashes, which JSON must escape. Times such as
// 1'700'000'123.1 have no exact binary form, so the writer must give enough digits for the same
// double to come back.
Session fullSession() {
    Session s;
    s.key = {AgentKind::codex, "rollout-42"};
    s.projectPath = "/home/ada/src/quill";
    s.title = "Fix the \"flaky\" test";
    s.status = SessionStatus::needsPermission;
    s.startedAt = 1'700'000'000.125;
    s.lastActivityAt = 1'700'000'123.1;
    s.endedAt = 1'700'000'200.0;
    s.currentAction = "Running cargo test";
    s.lastMessage = "Done.\nAll green.";
    s.transcriptPath = "/home/ada/.codex/sessions/r.jsonl";
    s.model = "gpt-5";
    s.hostApp = "org.gnome.Terminal";
    s.agentPid = 4242;
    s.interruptedAt = 1'700'000'050.5;
    s.endedByYouAt = 1'700'000'199.0;
    s.userMessagesAtEnd = 7;
    s.sentBeforeEnd = std::vector<std::string>{"Run the tests.", "Thanks"};
    s.transcriptStep = 12;
    s.pending.push_back({UUID::random(), PendingKind::permission, "Run rm -rf build", "rm -rf build", 1'700'000'100.0,
                         1'700'000'400.0, true, "Clean the build folder",
                         "Asks because this project's .venv/bin is on PATH."});
    // Unlike the request above, this one has an empty title, no detail and none of the trailing
    // values, so a single list holds both a full and a sparse request.
    s.pending.push_back({UUID::random(), PendingKind::reply, "", std::nullopt, 1'700'000'101.0, 1'700'003'701.0});
    s.timeline.push_back({UUID::random(), 1'700'000'000.125, TimelineKind::session, "Session started", std::nullopt});
    s.timeline.push_back({UUID::random(), 1'700'000'010.0, TimelineKind::shell, "Ran ls", "ls -la\n"});
    return s;
}

// Parses the text, then lets fromJSON fill the session passed to it. The text is printed when the
// record is refused, so a failure shows the JSON that caused it.
Session readBack(const std::string& text) {
    Session s;
    auto parsed = JSONValue::parse(text);
    EXPECT_TRUE(parsed.ok());
    EXPECT_TRUE(fromJSON(*parsed, s)) << text;
    return s;
}

TEST(SessionCodingTest, FullAndMinimalRecordsRoundTrip) {
    Session full = fullSession();
    std::string text = toJSON(full).written();
    EXPECT_EQ(readBack(text), full);
    // Comparing sessions can't show how the text was spelled, so this pins it: slashes are written
    // as \/. The raw string keeps those backslashes literal.
    EXPECT_NE(text.find(R"("projectPath":"\/home\/ada\/src\/quill")"), std::string::npos) << text;
    EXPECT_NE(text.find(full.pending[0].id.uuidString()), std::string::npos);

    Session minimal;
    minimal.key = {AgentKind::claude, "abc"};
    minimal.startedAt = minimal.lastActivityAt = 1.5;
    JSONValue json = toJSON(minimal);
    // An absent optional leaves its key out altogether instead of being written as null; get
    // returns nullptr for a key that isn't there.
    for (const char* key : {"projectPath", "title", "endedAt", "currentAction", "lastMessage", "transcriptPath", "model",
                            "hostApp", "agentPid", "interruptedAt", "endedByYouAt", "userMessagesAtEnd",
                            "sentBeforeEnd", "transcriptStep"})
        EXPECT_EQ(json.get(key), nullptr) << key;
    EXPECT_EQ(readBack(json.written()), minimal);
}

TEST(SessionCodingTest, NullOptionalsReadAsAbsentAndLowerCaseIdsAreAccepted) {
    // A null optional reads as absent, whole numbers are accepted as times, and a key the reader
    // doesn't know, here futureKey, is passed over without refusing the record.
    Session s = readBack(R"({"key":{"agent":"cursor","id":"c1"},"status":"idle","startedAt":1,"lastActivityAt":2,
        "title":null,"agentPid":null,"pending":[],"timeline":[{"id":"0a1b2c3d-0000-4000-8000-00000000abcd",
        "time":3,"kind":"notice","text":"Hi","detail":null}],"futureKey":true})");
    EXPECT_FALSE(s.title);
    EXPECT_FALSE(s.agentPid);
    ASSERT_EQ(s.timeline.size(), 1u);
    // The id was given in lower case but is held as a value, so it prints in the upper-case form.
    EXPECT_EQ(s.timeline[0].id.uuidString(), "0A1B2C3D-0000-4000-8000-00000000ABCD");
    EXPECT_FALSE(s.timeline[0].detail());
}

// A request written before the agent's description was kept apart (the
// description joined to the command by a blank line) still reads.
TEST(SessionCodingTest, ARequestWrittenWithTheDescriptionInItsDetailStillReads) {
    Session s = readBack(R"({"key":{"agent":"claude","id":"c1"},"status":"needsPermission","startedAt":1,
        "lastActivityAt":2,"pending":[{"id":"0a1b2c3d-0000-4000-8000-00000000abcd","kind":"permission",
        "title":"Run ls","detail":"ls\n\nList the files","holdsShellCommand":true,"createdAt":1,"deadline":301}],
        "timeline":[]})");
    ASSERT_EQ(s.pending.size(), 1u);
    // The old joined text is kept whole: it isn't split at the blank line, and the description
    // stays absent.
    EXPECT_EQ(s.pending[0].detail, "ls\n\nList the files");
    EXPECT_FALSE(s.pending[0].description);
}

TEST(SessionCodingTest, UnreadableRecords) {
    // Holds the leading fields without the outer braces, so that each case can add its own pending
    // and timeline lists and close the object.
    const std::string base = R"("key":{"agent":"claude","id":"x"},"status":"idle","startedAt":1,"lastActivityAt":2)";
    const std::string entry = R"({"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":3,"kind":"notice","text":"t"})";
    // Each text is well-formed JSON with something the record can't accept: a missing list, an
    // unknown kind, agent or status, a malformed id, or a number given as a string. The last puts
    // a good entry before one without text, so a single bad entry must refuse the whole record,
    // not just be dropped.
    const std::string cases[] = {
        "{" + base + R"(,"pending":[]})",                                           // no timeline
        "{" + base + R"(,"pending":[],"timeline":[{"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":3,"kind":"chat","text":"t"}]})",
        "{" + base + R"(,"pending":[],"timeline":[{"id":"not-a-uuid","time":3,"kind":"notice","text":"t"}]})",
        R"({"key":{"agent":"gemini","id":"x"},"status":"idle","startedAt":1,"lastActivityAt":2,"pending":[],"timeline":[]})",
        R"({"key":{"agent":"claude","id":"x"},"status":"sleeping","startedAt":1,"lastActivityAt":2,"pending":[],"timeline":[]})",
        "{" + base + R"(,"pending":[{"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","kind":"question","title":"t","createdAt":1,"deadline":2}],"timeline":[]})",
        "{" + base + R"(,"agentPid":"42","pending":[],"timeline":[]})",            // wrong type
        "{" + base + R"(,"pending":[],"timeline":[)" + entry + R"(,{"id":"0A1B2C3D-0000-4000-8000-00000000ABCD","time":3,"kind":"notice"}]})",
    };
    for (const auto& text : cases) {
        Session s;
        // The parse result is dereferenced directly because every case is valid JSON; the refusal
        // has to come from fromJSON.
        EXPECT_FALSE(fromJSON(*JSONValue::parse(text), s)) << text;
    }
}

// The name is the last path component with any trailing slashes ignored, so "/home/ada/quill//"
// gives "quill". The root stays "/", an empty path gives an empty name, and only an absent path
// gives "Unknown project".
TEST(SessionTest, ProjectNameAndDisplayTitle) {
    struct Case {
        std::optional<std::string> path;
        std::string name;
    } cases[] = {
        {"/home/ada/quill", "quill"}, {"/home/ada/quill/", "quill"}, {"/home/ada/quill//", "quill"},
        {"/", "/"},                   {"", ""},                      {"quill", "quill"},
        {std::nullopt, "Unknown project"},
    };
    for (const auto& c : cases) {
        Session s;
        s.projectPath = c.path;
        EXPECT_EQ(s.projectName(), c.name) << c.path.value_or("(absent)");
        // With no title set, the display title falls back to the project name.
        EXPECT_EQ(s.displayTitle(), c.name);
    }
    Session titled;
    titled.projectPath = "/p/q";
    // An empty title still counts as a title: the fallback depends on presence, so "q" must not
    // appear here.
    titled.title = "";
    EXPECT_EQ(titled.displayTitle(), "");
}

TEST(SessionTest, RunningTimeEndsAtTheEnd) {
    Session s;
    s.startedAt = 100;
    EXPECT_EQ(s.runningTime(160), 60);
    // Once an end is set, the time passed in no longer matters: 130 - 100 gives 30, where the
    // running session gave 160 - 100 = 60.
    s.endedAt = 130;
    EXPECT_EQ(s.runningTime(160), 30);
}

// The limits are inclusive, so each is tested on both sides: finished turns idle after 900
// seconds, working after 600, and either of them or idle becomes ended after 21600. States that
// wait on the user, and errors, don't age even at 1e6 seconds. A negative age, where the clock is
// behind the last activity, leaves working as it is.
TEST(SessionTest, EffectiveStatusAgesQuietChats) {
    struct Case {
        SessionStatus stored;
        double age;
        SessionStatus shown;
    } cases[] = {
        {SessionStatus::finished, 900, SessionStatus::finished},
        {SessionStatus::finished, 901, SessionStatus::idle},
        {SessionStatus::finished, 21600, SessionStatus::idle},
        {SessionStatus::finished, 21601, SessionStatus::ended},
        {SessionStatus::working, 600, SessionStatus::working},
        {SessionStatus::working, 601, SessionStatus::idle},
        {SessionStatus::working, 21601, SessionStatus::ended},
        {SessionStatus::working, -50, SessionStatus::working},
        {SessionStatus::idle, 21600, SessionStatus::idle},
        {SessionStatus::idle, 21601, SessionStatus::ended},
        {SessionStatus::needsPermission, 1e6, SessionStatus::needsPermission},
        {SessionStatus::waitingReply, 1e6, SessionStatus::waitingReply},
        {SessionStatus::error, 1e6, SessionStatus::error},
        {SessionStatus::ended, 0, SessionStatus::ended},
    };
    for (const auto& c : cases) {
        Session s;
        s.status = c.stored;
        s.lastActivityAt = 1000;
        // The age is added to the last activity, so a case of 901 asks for the status at 1901.
        EXPECT_EQ(s.effectiveStatus(1000 + c.age), c.shown) << rawValue(c.stored) << " after " << c.age;
    }
    // A pending request stops the ageing: the session still shows working at 1e9, far beyond both
    // times in the request.
    Session held;
    held.status = SessionStatus::working;
    held.pending.push_back({UUID::random(), PendingKind::reply, "q", std::nullopt, 0, 1});
    EXPECT_EQ(held.effectiveStatus(1e9), SessionStatus::working);
}

TEST(UUIDTest, RandomIdsAreVersion4AndParseBackInEitherCase) {
    UUID a = UUID::random(), b = UUID::random();
    EXPECT_NE(a, b);
    std::string text = a.uuidString();
    ASSERT_EQ(text.size(), 36u);
    // Index 14 is the first digit of the third group (8 + 1 + 4 + 1), where a UUID carries its
    // version.
    EXPECT_EQ(text[14], '4');
    EXPECT_EQ(UUID::parse(text), a);
    std::string lower = text;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(UUID::parse(lower), a);
    // Some of these have the right length and fail only on content: a G as the last digit, a
    // hyphen one place late, or 36 bytes that end in a non-ASCII character. Others lack hyphens,
    // run one digit over or are wrapped in braces.
    for (const char* bad : {"", "0A1B2C3D00004000800000000000ABCD", "0A1B2C3D-0000-4000-8000-00000000ABCG",
                            "0A1B2C3D-0000-4000-8000-00000000ABCDE", "{0A1B2C3D-0000-4000-8000-00000000ABC}",
                            "0A1B2C3D0-000-4000-8000-00000000ABCD", "G A1B2C3D-0000-4000-8000-00000000ABCD",
                            "0A1B2C3D-0000-4000-8000-00000000AB\xC3\xA9"})
        EXPECT_FALSE(UUID::parse(bad)) << bad;
}

}  // namespace
}  // namespace quillaro
