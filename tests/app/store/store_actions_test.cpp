// The store's actions against a started session service in a temporary home,
// with real quillaro-hook processes held for the user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include "core/connections/hook_config_editor.h"
#include "core/json/json_value.h"
#include "core/records/handoff_file.h"
#include "e2e/child_process.h"
#include "store_fixture.h"

namespace quillaro::app {
namespace {

namespace fs = std::filesystem;
using quillaro::testing::readTextFile;
using quillaro::testing::writeTextFile;

// The arguments are joined into the JSON text without escaping, so a chat id or folder must hold
// no quotes or backslashes.
std::string permissionPayload(const std::string& chat, const std::string& folder = "/home/u/shop") {
    return R"({"session_id":")" + chat + R"(","hook_event_name":"PermissionRequest","cwd":")" + folder +
           R"(","tool_name":"Bash","tool_input":{"command":"npm run build","description":"Build the shop"}})";
}

std::string stopPayload(const std::string& chat) {
    return R"({"session_id":")" + chat + R"(","hook_event_name":"Stop","last_assistant_message":"Built it."})";
}

class StoreActionsTest : public StoreTest {
protected:
    // The service must be running before a hook process starts, because the hook needs it to hold
    // its request. EXPECT is used since the fatal ASSERT macros cannot be used in a constructor.
    StoreActionsTest() {
        auto started = service->start();
        EXPECT_TRUE(started.ok()) << started.error().message;
    }

    // Waits until the store lists the chat in `status` (through the core's
    // update callback) and returns its record.
    Session waitFor(const SessionKey& key, SessionStatus status) {
        // eventually() runs the GUI thread's queued work while it waits, which is how the update
        // gets into the list. After a time-out the failure is recorded and, if the chat is
        // missing, an empty record is returned instead of following a null pointer.
        EXPECT_TRUE(eventually([&] { return listed(key) && listed(key)->status == status; }))
            << key.id << " never reached " << rawValue(status);
        // The record is copied, so the caller's ids and texts stay valid when the store's list
        // changes later.
        return listed(key) ? *listed(key) : Session();
    }
    static SessionKey chat(const std::string& id) { return {AgentKind::claude, id}; }
};

TEST_F(StoreActionsTest, AllowAndDenyReachTheHeldHook) {
    AppStore& s = open();
    // The hook process waits for the user's answer, so its future is read only after decide().
    // Calling get() earlier would block this thread, which also has to run the store's updates.
    auto allowed = hook("PermissionRequest", permissionPayload("allow-me"));
    Session record = waitFor(chat("allow-me"), SessionStatus::needsPermission);
    EXPECT_EQ(record.command, "npm run build") << "the agent's description never joins the command";
    EXPECT_EQ(record.commandDescription, "Build the shop");
    EXPECT_EQ(record.requestTitle, "Run npm run build");
    EXPECT_TRUE(s.decide(record.id, true));
    EXPECT_EQ(allowed.get().out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":{\"behavior\":\"allow\"}}}\n");
    // The hook may have its answer before the update callback has run here, so the cleared command
    // is waited for.
    EXPECT_TRUE(eventually([&] { return !listed(chat("allow-me"))->command; }));
    EXPECT_TRUE(s.agents().lastEventDate(Agent::claude).has_value());
    EXPECT_EQ(s.agents().lastEventDate(Agent::cursor), std::nullopt);
    EXPECT_FALSE(s.agents().needsUpdate(Agent::claude));
    // The request has closed: a second answer resolves nothing.
    EXPECT_FALSE(s.decide(record.id, false));

    auto denied = hook("PermissionRequest", permissionPayload("deny-me"));
    record = waitFor(chat("deny-me"), SessionStatus::needsPermission);
    EXPECT_TRUE(s.decide(record.id, false));
    HookRun answer = denied.get();
    EXPECT_EQ(answer.out,
              "{\"hookSpecificOutput\":{\"hookEventName\":\"PermissionRequest\",\"decision\":"
              "{\"behavior\":\"deny\",\"message\":\"Denied from Quillaro.\"}}}\n");
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_FALSE(s.decide(UUID::random(), true));
}

TEST_F(StoreActionsTest, AReplyAnswersTheHeldStop) {
    AppStore& s = open();
    auto run = hook("Stop", stopPayload("reply-me"));
    Session record = waitFor(chat("reply-me"), SessionStatus::waitingReply);
    EXPECT_TRUE(record.replyHeld);
    EXPECT_EQ(s.reply(record.id, "Now deploy it."), ReplyResult::sent());
    // For a Stop hook, "block" means that the agent must not stop; the reason is the text it goes
    // on with. This is how a reply reaches a chat that has finished its turn.
    EXPECT_EQ(run.get().out,
              "{\"decision\":\"block\",\"reason\":\"Message from the user, sent via Quillaro: Now deploy it.\"}\n");
    EXPECT_TRUE(eventually([&] { return !listed(chat("reply-me"))->replyHeld; }));
    EXPECT_EQ(s.reply(UUID::random(), "Hello"), ReplyResult::cannotContinue("That chat isn't available."));
}

TEST_F(StoreActionsTest, StopEndAndRemove) {
    AppStore& s = open();
    // addChat() puts the event straight into the service's store; refresh() then brings the chat
    // into the list at once, with no wait for the callback.
    const SessionKey ended = addChat("end-me");
    s.refresh();
    const UUID endedId = listed(ended)->id;
    // No agent process is known for the chat.
    EXPECT_EQ(s.stop(endedId), StopResult::noProcess);
    // With no process to end, the chat is only marked as ended in the store, and the result says
    // so.
    EXPECT_EQ(s.end(endedId), EndResult::endedHereOnly);
    EXPECT_EQ(listed(ended)->status, SessionStatus::ended);
    EXPECT_EQ(s.history().front().key, ended);

    // Removing a chat whose hook is held lets the hook go.
    auto held = hook("PermissionRequest", permissionPayload("remove-me"));
    const Session record = waitFor(chat("remove-me"), SessionStatus::needsPermission);
    s.remove(record.id);
    // get() returns because the removal released the hook. The chat must then be gone from both
    // the list and the service's own store, or the next refresh would bring it back.
    EXPECT_EQ(held.get().exitCode, 0);
    EXPECT_EQ(listed(chat("remove-me")), nullptr);
    EXPECT_EQ(service->store().session(chat("remove-me")), std::nullopt);
}

TEST_F(StoreActionsTest, ConnectAndDisconnectWriteTheAgentsHooks) {
    AppStore& s = open();
    // Creating Claude Code's configuration folder in the temporary home makes it count as
    // installed but disconnected. Codex gets no folder and so reads as notInstalled.
    const fs::path settings = HookConfigEditor::forAgent(AgentKind::claude).configURL(paths.home());
    fs::create_directories(settings.parent_path());
    bool read = false;
    s.agents().refreshConnections([&] { read = true; });
    ASSERT_TRUE(eventually([&] { return read; }));
    EXPECT_EQ(s.agents().connections().at(Agent::claude), ConnectionState::disconnected);
    EXPECT_EQ(s.agents().connections().at(Agent::codex), ConnectionState::notInstalled);

    // Empty means that the callback has not run yet, which a plain bool could not tell from a
    // failure. It is reset before each further call so that an old answer does not end the wait.
    std::optional<bool> result;
    s.agents().setConnection(Agent::claude, ConnectionState::connected, [&](bool ok) { result = ok; });
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(s.agents().connections().at(Agent::claude), ConnectionState::connected);
    // The file holds exactly the events the connect preview lists.
    const std::string written = readTextFile(settings);
    // The quotes are part of the search, so an event name has to appear whole and not as a piece
    // of a longer one.
    for (const QString& event : hookEvents(Agent::claude))
        EXPECT_NE(written.find('"' + event.toStdString() + '"'), std::string::npos) << event.toStdString();

    // Any target but connected disconnects.
    result.reset();
    s.agents().setConnection(Agent::claude, ConnectionState::hooksDisabled, [&](bool ok) { result = ok; });
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(s.agents().connections().at(Agent::claude), ConnectionState::disconnected);
    // Disconnecting leaves the settings file in place but takes every mention of the hook program
    // out of it.
    EXPECT_EQ(readTextFile(settings).find("quillaro-hook"), std::string::npos);

    // An agent that is not installed cannot be connected.
    result.reset();
    s.agents().setConnection(Agent::codex, ConnectionState::connected, [&](bool ok) { result = ok; });
    ASSERT_TRUE(eventually([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(s.agents().connections().at(Agent::codex), ConnectionState::notInstalled);
}

TEST_F(StoreActionsTest, ToolsThatCannotBeFound) {
    AppStore& s = open();
    bool completed = false;
    s.agents().refreshSignIn([&] { completed = true; });
    ASSERT_TRUE(eventually([&] { return completed; }));
    EXPECT_TRUE(s.agents().signedIn().empty());

    QString why;
    // The reason is checked right after the call, without waiting, so it has to be handed over
    // before startChat() returns. The same holds for signIn() below.
    EXPECT_FALSE(s.startChat(Agent::codex, QString::fromStdString(root.path().string()), "Hi",
                             [&](const QString& text) { why = text; }));
    EXPECT_FALSE(why.isEmpty());
    // Cleared so that the first explanation cannot pass for the second.
    why.clear();
    s.agents().signIn(Agent::claude, [&](const QString& text) { why = text; });
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(StoreActionsTest, UsageIsReadInTheBackground) {
    AppStore& s = open();
    // The limits are stamped with the test clock's time, so the reading is current for the
    // service's clock too.
    writeTextFile(paths.claudeLimitsFile(), R"({"at":)" + std::to_string(clock.now()) +
                                                R"(,"rate_limits":{"five_hour":{"used_percentage":40}}})");
    s.agents().refreshUsage();
    ASSERT_TRUE(eventually([&] { return s.agents().usage().count(Agent::claude) == 1; }));
    EXPECT_EQ(s.agents().usage().at(Agent::claude).limitPercent, 40);
    EXPECT_EQ(s.agents().usage().count(Agent::codex), 0u);
}

TEST_F(StoreActionsTest, HandoffsOfLiveChats) {
    AppStore& s = open();
    const fs::path project = root / "shop";
    fs::create_directories(project);
    // The chat's folder is a real one inside the temporary home, because saving a handoff writes
    // into it.
    auto run = hook("PermissionRequest", permissionPayload("hand-me", project.string()));
    const Session record = waitFor(chat("hand-me"), SessionStatus::needsPermission);

    auto snapshot = s.handoffSnapshot(record.id);
    ASSERT_TRUE(snapshot);
    // The document is made from the snapshot alone, without the store.
    auto document = AppStore::handoffDocument(*snapshot);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->sessionId, "hand-me");
    EXPECT_EQ(document->projectPath, project.string());

    // A second save does not overwrite the first: the taken name gets a number, starting at 2.
    EXPECT_EQ(s.saveHandoff("# One", record.id)->value(), "HANDOFF.md");
    EXPECT_EQ(s.saveHandoff("# Two", record.id)->value(), "HANDOFF-2.md");
    EXPECT_EQ(readTextFile(project / "HANDOFF-2.md"), "# Two");

    // The writer's sentence comes back when the folder has gone.
    fs::remove_all(project);
    auto failed = s.saveHandoff("# Three", record.id);
    // The result has two layers. The outer one is present although the write failed; the inner one
    // holds either the file name or the error.
    ASSERT_TRUE(failed);
    ASSERT_FALSE(failed->ok());
    EXPECT_EQ(failed->error().message, HandoffFile::kFolderMissing);

    // Answering lets the hook process end. Otherwise get(), or the destructor of a future made by
    // std::async, would wait on a process that is still held.
    s.decide(record.id, true);
    run.get();
}

TEST_F(StoreActionsTest, EraseAllLeavesNoChatsDraftsOrAttachments) {
    AppStore& s = open();
    addChat("old");
    auto held = hook("PermissionRequest", permissionPayload("held"));
    const Session record = waitFor(chat("held"), SessionStatus::needsPermission);
    drafts.save(DraftStore::chatKey(chat("held")), Draft{"unsent", std::nullopt, {}});
    // The scheduler moves only by hand, so flush() is what puts the draft on disk now; without the
    // file there would be nothing for the erase to delete.
    drafts.flush();
    ASSERT_TRUE(fs::exists(paths.draftsFile()));

    const fs::path attachments = paths.attachmentsDirectory();
    writeTextFile(attachments / "1700000000000-shot.png", "png");
    writeTextFile(attachments / "folder/inner.txt", "x");
    const fs::path outside = root / "outside/keep.txt";
    writeTextFile(outside, "keep");
    // The two links point outside the attachments folder. The erase has to remove the links
    // themselves and not follow them, which the surviving keep.txt shows further down.
    fs::create_directory_symlink(outside.parent_path(), attachments / "linked-folder");
    fs::create_symlink(outside, attachments / "linked-file");
    writeTextFile(paths.debugMarkerFile(), "");
    writeTextFile(paths.debugTraceFile(), "{}\n");

    EXPECT_TRUE(s.eraseAllData());
    EXPECT_EQ(held.get().exitCode, 0);  // the held hook was let go
    EXPECT_TRUE(s.sessions().empty());
    EXPECT_TRUE(s.history().empty());
    EXPECT_TRUE(service->store().snapshot().empty());
    EXPECT_EQ(drafts.draft(DraftStore::chatKey(chat("held"))), std::nullopt);
    EXPECT_FALSE(fs::exists(paths.draftsFile()));
    EXPECT_TRUE(fs::is_empty(attachments));
    EXPECT_EQ(readTextFile(outside), "keep");
    EXPECT_FALSE(fs::exists(paths.debugMarkerFile()));
    EXPECT_FALSE(fs::exists(paths.debugTraceFile()));
    // With no opening brace left, the activity file holds no JSON object, that is, no record.
    EXPECT_EQ(readTextFile(paths.activityFile()).find('{'), std::string::npos);
    // The sessions file is not deleted but left as a valid, empty JSON array.
    auto saved = JSONValue::parse(readTextFile(paths.sessionsFile()));
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->isArray());
    EXPECT_TRUE(saved->arrayValue()->empty());

    // The chats' view ids are forgotten too.
    addChat("held");
    s.refresh();
    // The chat comes back under the same key but with a new id, so a view that still holds the old
    // id does not find it.
    EXPECT_NE(listed(chat("held"))->id, record.id);
}

TEST_F(StoreActionsTest, AnEraseThatFailsSaysSo) {
    AppStore& s = open();
    addChat("old");
    // Something that is not the drafts file stands in its place.
    writeTextFile(paths.draftsFile() / "stray", "x");
    writeTextFile(paths.attachmentsDirectory() / "a.png", "png");
    // Writing "stray" below the drafts path made a folder where the file belongs, so that step
    // fails. The error names the drafts, while the chats and attachments are still erased.
    Status erased = s.eraseAllData();
    ASSERT_FALSE(erased);
    EXPECT_NE(erased.error().message.find("drafts"), std::string::npos) << erased.error().message;
    // Everything else was erased all the same.
    EXPECT_TRUE(s.sessions().empty());
    EXPECT_TRUE(fs::is_empty(paths.attachmentsDirectory()));
}

TEST_F(StoreActionsTest, ANewPermissionTimeOutReachesTheNextHeldHook) {
    AppStore& s = open();
    // The time-out is set before the hook starts. 7 minutes is 420 s, the span between the
    // creation and the deadline of the request.
    s.settings().setHookTimeoutMinutes(7);
    auto run = hook("PermissionRequest", permissionPayload("timed"));
    const Session record = waitFor(chat("timed"), SessionStatus::needsPermission);
    const auto pending = service->pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].request.deadline - pending[0].request.createdAt, 420);
    s.decide(record.id, true);
    run.get();
}

}  // namespace
}  // namespace quillaro::app
