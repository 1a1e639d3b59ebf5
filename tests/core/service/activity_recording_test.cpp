// Which events leave activity records, and the noting of a chat's title.
#include "core/service/activity_recording.h"

#include <gtest/gtest.h>

#include "service_fixture.h"

namespace quillaro::testing {
namespace {

// Agent, session id and time are fixed so that the record tests can compare against them. Title,
// detail and project path stay unset until a test fills them in.
AgentEvent event(EventKind kind, std::optional<std::string> toolName = std::nullopt) {
    AgentEvent e;
    e.agent = AgentKind::codex;
    e.sessionId = "s1";
    e.kind = kind;
    e.toolName = std::move(toolName);
    e.receivedAt = 1000;
    return e;
}

TEST(ActivityRecording, KindOfEachEvent) {
    using K = TimelineKind;
    // One call of activityKind: kindOverride is its second argument, and an empty kind means that
    // the event leaves no record.
    struct Case {
        AgentEvent event;
        std::optional<K> kindOverride;
        std::optional<K> kind;
    } cases[] = {
        {event(EventKind::sessionStarted), std::nullopt, K::session},
        {event(EventKind::sessionEnded), std::nullopt, K::session},
        {event(EventKind::working), std::nullopt, std::nullopt},
        {event(EventKind::toolStarted, "Bash"), std::nullopt, std::nullopt},
        {event(EventKind::message), std::nullopt, std::nullopt},
        {event(EventKind::toolFinished, "Bash"), std::nullopt, K::shell},
        {event(EventKind::toolFinished, "MultiEdit"), std::nullopt, K::edit},
        {event(EventKind::toolFinished, "apply_patch"), std::nullopt, K::edit},
        {event(EventKind::toolFinished, "Read"), std::nullopt, K::tool},  // reads are plain tools here
        {event(EventKind::toolFinished, "WebFetch"), std::nullopt, K::tool},
        {event(EventKind::toolFinished, "Bash"), K::tool, K::tool},
        {event(EventKind::permissionRequested), std::nullopt, K::tool},
        {event(EventKind::permissionRequested, "run_command"), std::nullopt, K::shell},
        {event(EventKind::turnFinished), std::nullopt, K::message},
        {event(EventKind::turnFinished), K::tool, K::message},  // the override counts for tools only
        {event(EventKind::notification), std::nullopt, K::notice},
        {event(EventKind::interrupted), std::nullopt, K::notice},
        {event(EventKind::compaction), std::nullopt, K::compaction},
        {event(EventKind::error), std::nullopt, K::error},
        {event(EventKind::userPrompt), std::nullopt, K::reply},
    };
    // The event kind and tool name are printed on failure, because a loop over rows would not
    // otherwise show which one broke; "-" stands for an event without a tool.
    for (const auto& c : cases)
        EXPECT_EQ(activityKind(c.event, c.kindOverride), c.kind)
            << rawValue(c.event.kind) << " " << c.event.toolName.value_or("-");
}

// The text of a record comes from the first of three sources that is present: the text passed in,
// the event's title, the name of its kind. The project is the last folder of the path, so
// "/home/u/shop/" gives "shop" despite the trailing slash.
TEST(ActivityRecording, RecordTextAndProject) {
    AgentEvent permission = event(EventKind::permissionRequested, "Bash");
    permission.title = "Run ls";
    permission.detail = "ls";
    permission.projectPath = "/home/u/shop/";
    auto allowed = activityRecord(permission, TimelineKind::tool, "Allowed (read-only): Run ls");
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->kind, TimelineKind::tool);
    EXPECT_EQ(allowed->text, "Allowed (read-only): Run ls");
    EXPECT_EQ(allowed->detail, "ls");
    EXPECT_EQ(allowed->project, "shop");
    EXPECT_EQ(allowed->time, 1000);
    EXPECT_EQ(allowed->agent, AgentKind::codex);
    EXPECT_EQ(allowed->sessionId, "s1");

    EXPECT_EQ(activityRecord(permission, std::nullopt, std::nullopt)->text, "Run ls");

    // No text and no title leaves only the kind's name, and without a project path the project
    // stays empty.
    auto bare = activityRecord(event(EventKind::compaction), std::nullopt, std::nullopt);
    EXPECT_EQ(bare->text, "compaction");
    EXPECT_FALSE(bare->project);
    // Two events with equal contents still get records with different ids.
    EXPECT_NE(bare->id, activityRecord(event(EventKind::compaction), std::nullopt, std::nullopt)->id);

    // An event whose kind maps to no record gives none, even when a text is passed for it.
    EXPECT_FALSE(activityRecord(event(EventKind::working), std::nullopt, "text"));
}

class NoteSession : public ServiceTest {};

TEST_F(NoteSession, AnUntitledChatsTranscriptIsReadAtMostOnceAMinute) {
    const auto transcript = home.path() / "t.jsonl";
    writeTextFile(transcript, "");
    const std::string payload = R"({"session_id":"s1","hook_event_name":"PostToolUse","tool_name":"Read",)"
                                R"("transcript_path":")" + transcript.string() + R"("})";
    const SessionKey key{AgentKind::claude, "s1"};
    // Reads the store anew on each use. The session is dereferenced unchecked, so a hook call must
    // have created the chat first.
    auto title = [&] { return service->store().session(key)->title; };

    call("claude", "PostToolUse", payload);  // a look-up that finds nothing
    // Wait here before the file is rewritten: a look-up still in the queue could otherwise find
    // the new title and spoil the next check.
    service->waitForQueuedWork();
    writeTextFile(transcript, R"({"type":"custom-title","customTitle":"Shop rewrite"})" "\n");
    clock.advance(30);
    call("claude", "PostToolUse", payload);  // too soon: no look-up
    service->waitForQueuedWork();
    EXPECT_FALSE(title());

    // 30 + 31 = 61 s after the first look-up, just past the minute. Had the skipped call restarted
    // the wait, only 31 s would have passed and the title would still be missing.
    clock.advance(31);
    call("claude", "PostToolUse", payload);
    service->waitForQueuedWork();
    EXPECT_EQ(title(), "Shop rewrite");
}

}  // namespace
}  // namespace quillaro::testing
