/*
 * Drives connection managers against real files in a test home and checks what is left on disk:
 * the settings file, its backups, the record file and the helper copy. The usual path is to make
 * an agent present with install, write a starting text, call a preview, connect or disconnect, and
 * compare the returned change with the bytes on disk, the backup count and the status. restart()
 * is called where the answer has to come from the files and not from memory. To fail in the middle
 * of a write, tests swap the manager's splice function or set the beforeReplacing callback of its
 * files.
 */
#include "core/connections/connection_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "connection_test_home.h"
#include "support/caught_log_lines.h"
#include "core/connections/connection_error.h"

namespace quillaro {
namespace {

using testing::fixture;
using testing::readTextFile;
using testing::writeTextFile;
namespace fs = std::filesystem;

class ConnectionManagerTest : public testing::ConnectionTestHome {
protected:
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so a regular
    // file of mode 0100640 comes back as 0640. Links are followed, so for a linked file this is
    // the mode of its target.
    static mode_t modeOf(const fs::path& path) {
        struct stat st{};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    }
    // Counts whatever lies in the agent's backup folder, so a half-made or temporary file left
    // there would show up as an extra backup. A folder not made yet counts as zero; iterating over
    // it would throw.
    size_t backupCount(AgentKind agent) {
        fs::path folder = paths.backupsDirectory() / cliName(agent);
        if (!fs::exists(folder)) return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
};

// Looked up by the number of the AgentKind, so the order here has to follow the enum's. Reordering
// one without the other would start an agent from another agent's settings.
const char* kFixtures[] = {"claude-settings.json", "codex-hooks.json", "cursor-hooks.json", "antigravity-hooks.json"};

// Copies the catalog's events in the order its container yields them, with no sort of its own. The
// comparisons with addedEvents and removedEvents therefore check the order of those lists as well
// as their contents.
std::vector<std::string> sortedEvents(AgentKind agent) {
    auto events = HookCatalog::installedEvents(agent);
    return {events.begin(), events.end()};
}

// Per agent: connect into a missing, a blank and a user-filled file; connect
// again; disconnect.
TEST_F(ConnectionManagerTest, ConnectReconnectDisconnectPerAgentAndStartingFile) {
    struct Start { const char* name; std::optional<std::string> text; };
    for (AgentKind agent : kAllAgents) {
        const Start starts[] = {{"missing", std::nullopt}, {"blank", " \n\t\n"},
                                {"user", fixture(kFixtures[static_cast<int>(agent)])}};
        for (const auto& start : starts) {
            SCOPED_TRACE(std::string(cliName(agent)) + " into " + start.name);
            const fs::path file = settings(agent);
            // Each start begins without the files of the one before, so that the backup counts
            // below can be exact. The settings folder is removed whole, which is why install comes
            // after it. The record file stays: the disconnect at the end of the previous round has
            // to have cleared the agent's record.
            fs::remove_all(file.parent_path());
            fs::remove_all(paths.backupsDirectory());
            install(agent);
            // With no text the file is not created at all, while the blank start makes a file that
            // holds only whitespace. That gives existed false, true, true and userFile false,
            // false, true for the three starts.
            if (start.text) writeTextFile(file, *start.text);
            const bool userFile = start.name == std::string("user");
            // A blank file is the user's too: backed up, and never deleted.
            const bool existed = start.text.has_value();

            auto connected = manager().connect(agent, true);
            ASSERT_TRUE(connected.ok()) << connected.error().message;
            EXPECT_EQ(connected->fileExisted, existed);
            EXPECT_EQ(connected->addedEvents, sortedEvents(agent));
            EXPECT_TRUE(connected->removedEvents.empty());
            // A backup is made exactly when there was a file to lose: one for the blank and the
            // user's file, none for the missing one, where the backup folder may not even exist.
            EXPECT_EQ(connected->backup.has_value(), existed);
            EXPECT_EQ(backupCount(agent), existed ? 1u : 0u);
            const std::string written = readTextFile(file);
            // The change returned to the caller carries the exact text that went to disk, not a
            // reprint of it.
            EXPECT_EQ(written, connected->after);
            auto document = JSONValue::parse(written);
            ASSERT_TRUE(document.ok());
            // A new file takes the printed form; a user's keeps every byte of its own.
            if (!userFile) {
                // The blank file takes this branch as well: whitespace holds no layout to follow,
                // so the result is printed like a new file's, ending in one newline.
                EXPECT_EQ(written, document->pretty(0) + "\n");
            }
            EXPECT_EQ(HookConfigEditor::forAgent(agent).installedEvents(*document), HookCatalog::installedEvents(agent));
            EXPECT_EQ(manager().status(agent, true).state, ConnectionState::connected());

            // Connecting again, even after a restart, changes nothing.
            restart();
            auto again = manager().connect(agent, true);
            ASSERT_TRUE(again.ok());
            EXPECT_TRUE(again->isNoChange());
            EXPECT_TRUE(again->diff.empty() && again->addedEvents.empty() && again->removedEvents.empty());
            EXPECT_FALSE(again->backup);
            EXPECT_EQ(readTextFile(file), written);
            // The count is the same as after the first connect: a connect that changes nothing
            // must not pile up copies of an unchanged file.
            EXPECT_EQ(backupCount(agent), existed ? 1u : 0u);

            // Disconnecting deletes a file the system made, and gives back the user's own.
            auto disconnected = manager().disconnect(agent);
            ASSERT_TRUE(disconnected.ok()) << disconnected.error().message;
            EXPECT_EQ(disconnected->removedEvents, sortedEvents(agent));
            if (userFile) {
                // Compared as bytes, not as parsed values, so a disconnect that merely restored
                // the same settings in another layout would fail here.
                EXPECT_EQ(readTextFile(file), *start.text);
            } else if (existed) {
                // The blank file is kept, but its whitespace is not expected back: what remains
                // must parse as JSON and hold none of the installed events.
                ASSERT_TRUE(fs::exists(file));
                auto left = JSONValue::parse(readTextFile(file));
                ASSERT_TRUE(left.ok());
                EXPECT_TRUE(HookConfigEditor::forAgent(agent).installedEvents(*left).empty());
            } else {
                EXPECT_FALSE(fs::exists(file));
                // Deletion is reported as an empty text after the change, so each line of the diff
                // has to be a removal.
                EXPECT_EQ(disconnected->after, "");
                for (const auto& line : disconnected->diff) EXPECT_EQ(line.kind, DiffLine::Kind::removed);
            }
            EXPECT_EQ(manager().status(agent, true).state, ConnectionState::disconnected());
        }
    }
}

TEST_F(ConnectionManagerTest, WrongShapesAndUnreadableFilesAreNeverRewritten) {
    const std::string shape = " is not the shape Quillaro expects, so it was left untouched.";
    // A row with a message holds valid JSON of the wrong shape, and the whole message is compared.
    // A row without one holds text that does not parse, either cut short or with the bytes C3 28,
    // which are not valid UTF-8. For those just the start of the message is checked, since the
    // parser's own reason follows the dash.
    struct Row { AgentKind agent; const char* text; std::string message; };
    const Row rows[] = {
        {AgentKind::claude, "[1, 2]", "settings.json" + shape},
        {AgentKind::claude, R"({"hooks": []})", "The \"hooks\" section" + shape},
        {AgentKind::codex, "\"hooks\"", "hooks.json" + shape},
        {AgentKind::codex, R"({"hooks": 7})", "The \"hooks\" section" + shape},
        {AgentKind::cursor, "[]", "hooks.json" + shape},
        {AgentKind::cursor, R"({"version": 1, "hooks": [{"command": "x"}]})", "The \"hooks\" section" + shape},
        {AgentKind::antigravity, "null", "hooks.json" + shape},
        {AgentKind::claude, R"({"hooks": {"Stop": "my-own-value"}})", "The \"hooks\" section" + shape},
        {AgentKind::codex, R"({"hooks": {"Stop": "my-own-value"}})", "The \"hooks\" section" + shape},
        {AgentKind::cursor, R"({"version": 1, "hooks": {"stop": "my-own-value"}})", "The \"hooks\" section" + shape},
        {AgentKind::claude, "{\"hooks\": {", ""},
        {AgentKind::cursor, "{\"a\": \"\xc3\x28\"}", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        install(row.agent);
        writeTextFile(settings(row.agent), row.text);
        // The second attempt shows that the first refusal left nothing behind, such as a record or
        // a cached document, that would let the same file through later.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto connected = manager().connect(row.agent, true);
            ASSERT_FALSE(connected.ok());
            if (!row.message.empty()) {
                EXPECT_EQ(connected.error().message, row.message);
            } else {
                EXPECT_TRUE(connected.error().message.starts_with("Quillaro can't safely read " +
                                                                  settings(row.agent).string() + " (it isn't valid JSON \u2014 "));
                EXPECT_FALSE(manager().disconnect(row.agent).ok());
                EXPECT_TRUE(manager().status(row.agent, true).state.is<ConnectionState::Unreadable>());
            }
            EXPECT_EQ(readTextFile(settings(row.agent)), row.text);
            EXPECT_EQ(backupCount(row.agent), 0u);
        }
    }
    // Checked once after all the rows: a refused connect must not record the agent either, or a
    // later disconnect would act on a connection that was never made.
    EXPECT_FALSE(fs::exists(paths.connectionsFile()));
}

// Whatever text the splice makes is parsed back before it is written: one
// that would not read as the intended settings (here a splice that loses
// the user's key) is refused, on connecting and on disconnecting, and the
// file stays as it was, with no backup left behind.
TEST_F(ConnectionManagerTest, ASpliceThatDoesNotReadBackIsNeverWritten) {
    install(AgentKind::claude);
    const std::string text = "{\n  \"model\": \"opus\"\n}\n";
    writeTextFile(settings(AgentKind::claude), text);
    // Ignores the old text and prints the intended settings without "model". The result is valid
    // JSON, so a check for syntax alone would let it pass; the refusal depends on comparing the
    // parsed text with the settings that were meant.
    auto losingTheUsersKey = [](std::string_view, const JSONValue&, const JSONValue& after) {
        JSONValue wrong = after;
        wrong.remove("model");
        return wrong.pretty() + "\n";
    };
    const std::string refusal = "Quillaro couldn't write " + settings(AgentKind::claude).string() +
                                ": its edited text did not read back as the settings Quillaro meant to write. "
                                "Nothing was changed.";
    manager().splice = losingTheUsersKey;
    auto connected = manager().connect(AgentKind::claude, true);
    ASSERT_FALSE(connected.ok());
    EXPECT_EQ(connected.error().message, refusal);
    EXPECT_EQ(readTextFile(settings(AgentKind::claude)), text);
    EXPECT_EQ(backupCount(AgentKind::claude), 0u);

    // The real splice is put back for one connect, so that there are hooks to take out again. That
    // connect makes a backup of its own, which is why the count is taken afterwards and compared
    // with itself, not with zero.
    manager().splice = JSONSplice::rewrite;
    ASSERT_TRUE(manager().connect(AgentKind::claude, true).ok());
    const std::string withHooks = readTextFile(settings(AgentKind::claude));
    const size_t backups = backupCount(AgentKind::claude);
    manager().splice = losingTheUsersKey;
    auto disconnected = manager().disconnect(AgentKind::claude);
    ASSERT_FALSE(disconnected.ok());
    EXPECT_EQ(disconnected.error().message, refusal);
    EXPECT_EQ(readTextFile(settings(AgentKind::claude)), withHooks);
    EXPECT_EQ(backupCount(AgentKind::claude), backups);
}

// A settings file far larger than any agent writes (here sparse, 2 GiB) is
// not read at all: status says it can't be read, connecting refuses, at once.
TEST_F(ConnectionManagerTest, ASettingsFileTooLargeIsNotRead) {
    for (AgentKind agent : {AgentKind::claude, AgentKind::codex}) {
        install(agent);
        writeTextFile(settings(agent), "");
        // truncate lengthens the empty file without writing data, so the test needs hardly any
        // disk space. The cast comes before the shift because 2 << 30 is 2147483648, one more than
        // a 32-bit int can hold.
        ASSERT_EQ(::truncate(settings(agent).c_str(), off_t(2) << 30), 0);
        const std::string reason = "(it is larger than 16 MiB, more than a settings file ever holds)";
        // Kept in a local because the pointer taken from its state on the next line refers into it
        // and would dangle after a temporary.
        const ConnectionStatus status = manager().status(agent, true);
        auto* unreadable = status.state.as<ConnectionState::Unreadable>();
        ASSERT_TRUE(unreadable);
        EXPECT_NE(unreadable->reason.find(reason), std::string::npos) << unreadable->reason;
        auto connected = manager().connect(agent, true);
        ASSERT_FALSE(connected.ok());
        EXPECT_NE(connected.error().message.find(reason), std::string::npos) << connected.error().message;
        EXPECT_EQ(fs::file_size(settings(agent)), uintmax_t(2) << 30);
        EXPECT_EQ(backupCount(agent), 0u);
        fs::remove(settings(agent));
    }
}

// A key twice in one object, at any depth: the agent reads one of the two and
// we might edit the other, so the file is refused and left as it is.
TEST_F(ConnectionManagerTest, AFileWithAKeyTwiceIsRefusedNamingTheKeyAndLine) {
    // The line is that of the second occurrence, counted from 1. In the first two rows two line
    // breaks come before it, which gives 3; the last row sits on one line and has its duplicate
    // two objects deep, which gives 1.
    struct Row { const char* text; const char* key; int line; };
    const Row rows[] = {
        {"{\"hooks\": {},\n \"model\": \"opus\",\n \"hooks\": {\"Stop\": []}}", "hooks", 3},
        {"{\"hooks\": {\"Stop\": [],\n\n  \"Stop\": []}}", "Stop", 3},
        {"{\"env\": {\"A\": {\"x\": 1, \"x\": 2}}}", "x", 1},
    };
    install(AgentKind::claude);
    const fs::path file = settings(AgentKind::claude);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        writeTextFile(file, row.text);
        const std::string expected = "Quillaro can't safely read " + file.string() + " (the key \"" + row.key +
                                     "\" appears twice in one object, the second time on line " +
                                     std::to_string(row.line) + "), so it left the file alone.";
        auto connected = manager().connect(AgentKind::claude, true);
        ASSERT_FALSE(connected.ok());
        EXPECT_EQ(connected.error().message, expected);
        EXPECT_FALSE(manager().disconnect(AgentKind::claude).ok());
        // The status carries the same full sentence as the connect error, so both places tell the
        // user the same thing. Disconnecting is refused too, since removing hooks also means
        // choosing between the two keys.
        EXPECT_EQ(manager().status(AgentKind::claude, true).state, ConnectionState::unreadable(expected));
        EXPECT_EQ(readTextFile(file), row.text);
        EXPECT_EQ(backupCount(AgentKind::claude), 0u);
    }
}

TEST_F(ConnectionManagerTest, AnAgentNeitherDetectedNorConfiguredCannotBeConnected) {
    // Nothing has been installed in this home and no settings file written, so even the preview is
    // refused. A caller learns of it before anything would be changed.
    auto refused = manager().previewConnect(AgentKind::claude, true);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "Claude Code does not appear to be installed.");
    // A settings file alone is enough.
    fs::create_directories(home() / ".gemini/config");
    writeTextFile(settings(AgentKind::antigravity), "{}");
    EXPECT_TRUE(manager().previewConnect(AgentKind::antigravity, true).ok());
}

TEST_F(ConnectionManagerTest, PreviewWritesNothingAndDiffsNormalizedDocuments) {
    install(AgentKind::cursor);
    // Another layout of exactly what connecting would write counts as unchanged.
    auto first = manager().previewConnect(AgentKind::cursor, false);
    ASSERT_TRUE(first.ok());
    EXPECT_FALSE(fs::exists(settings(AgentKind::cursor)));
    EXPECT_FALSE(fs::exists(paths.helperPath()));
    // The same settings as the preview's text but on one line, so the bytes differ while the
    // parsed values are equal.
    const std::string compact = JSONValue::parse(first->after)->compact();
    writeTextFile(settings(AgentKind::cursor), compact);
    auto same = manager().connect(AgentKind::cursor, false);
    ASSERT_TRUE(same.ok());
    EXPECT_TRUE(same->isNoChange());
    // Whether anything changes is decided on the parsed values. A comparison of texts would see a
    // difference here and rewrite the file merely to reformat it.
    EXPECT_EQ(readTextFile(settings(AgentKind::cursor)), compact);

    // A user's file in its own layout: the diff shows only the added lines.
    writeTextFile(settings(AgentKind::cursor), "{\"version\":1,\"hooks\":{\"stop\":[{\"command\":\"./mine\"}]}}");
    auto change = manager().previewConnect(AgentKind::cursor, false);
    ASSERT_TRUE(change.ok());
    EXPECT_EQ(change->before, "{\"version\":1,\"hooks\":{\"stop\":[{\"command\":\"./mine\"}]}}");
    // Compared in printed form, the user's lines all stay and the system's are added.
    for (const auto& line : change->diff) EXPECT_NE(line.kind, DiffLine::Kind::removed) << line.text;
    // The text before is a single line, so a diff of the raw texts would have no unchanged "{"
    // line to begin with. Finding one shows that both sides were printed in the same form first.
    EXPECT_EQ(change->diff.front(), (DiffLine{DiffLine::Kind::same, "{"}));
}

TEST_F(ConnectionManagerTest, ApplyingAPreviewRefusesAFileThatChangedSince) {
    install(AgentKind::claude);
    writeTextFile(settings(AgentKind::claude), R"({"model":"opus"})");
    auto preview = manager().previewConnect(AgentKind::claude, true);
    ASSERT_TRUE(preview.ok());
    writeTextFile(settings(AgentKind::claude), R"({"model":"sonnet"})");

    // The third argument ties the connect to what the user was shown: the file must still hold the
    // text the preview started from. Here "opus" has become "sonnet" since, so nothing is applied,
    // although a connect without the preview would go through.
    auto refused = manager().connect(AgentKind::claude, true, &*preview);
    ASSERT_FALSE(refused.ok());
    // The separate code lets a caller tell this case from other failures, without reading the
    // message, and offer a new preview.
    EXPECT_EQ(refused.error().code, ConnectionError::kChangedSincePreview);
    EXPECT_EQ(refused.error().message, settings(AgentKind::claude).string() +
                                           " changed after the preview, so Quillaro left it alone. Look over the new "
                                           "preview and try again.");
    EXPECT_EQ(readTextFile(settings(AgentKind::claude)), R"({"model":"sonnet"})");
    EXPECT_EQ(backupCount(AgentKind::claude), 0u);

    auto fresh = manager().previewConnect(AgentKind::claude, true);
    auto applied = manager().connect(AgentKind::claude, true, &*fresh);
    ASSERT_TRUE(applied.ok());
    // The fresh preview started from the newer text, so the user's later choice is still there
    // after the hooks are added.
    EXPECT_EQ(*JSONValue::parse(readTextFile(settings(AgentKind::claude)))->get("model"), JSONValue::string("sonnet"));

    auto disconnectPreview = manager().previewDisconnect(AgentKind::claude);
    // Overwrites the connected file with one that has no hooks at all. The disconnect would have
    // nothing to remove, and is still refused, because the text is no longer the one previewed.
    writeTextFile(settings(AgentKind::claude), R"({"model":"haiku"})");
    auto refusedDisconnect = manager().disconnect(AgentKind::claude, &*disconnectPreview);
    ASSERT_FALSE(refusedDisconnect.ok());
    EXPECT_EQ(refusedDisconnect.error().code, ConnectionError::kChangedSincePreview);
}

TEST_F(ConnectionManagerTest, RecordFileKeepsFirstConnectionAndLatestFlag) {
    install(AgentKind::cursor);
    const Date first = clock.now();
    // Reads the file anew on each call, so the checks see what was saved and not what the manager
    // remembers. The record is returned as a copy because the parsed document ends with the call;
    // an agent without a record gives a default JSONValue.
    auto recorded = [&] {
        auto stored = JSONValue::parse(readTextFile(paths.connectionsFile()));
        EXPECT_TRUE(stored.ok());
        const JSONValue* cursor = stored->get("cursor");
        return cursor ? *cursor : JSONValue();
    };
    ASSERT_TRUE(manager().connect(AgentKind::cursor, false).ok());
    clock.advance(3600);
    ASSERT_TRUE(manager().connect(AgentKind::cursor, false).ok());  // changes nothing
    // Still the time of the first connect, stored as the clock's value less 978307200: the connect
    // made 3600 seconds later did not move it. createdFile likewise stays true, though by the
    // second connect the file already existed.
    EXPECT_DOUBLE_EQ(*recorded().get("connectedAt")->doubleValue(), first - 978'307'200.0);
    EXPECT_EQ(*recorded().get("createdFile"), JSONValue::boolean(true));
    EXPECT_EQ(*recorded().get("gateCommands"), JSONValue::boolean(false));
    struct stat st{};
    ::stat(paths.connectionsFile().c_str(), &st);
    // Read and write for the owner and nothing for anyone else, whatever the umask of the process
    // running the test.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // Judged by its record's flag: the command gates are not expected.
    EXPECT_EQ(manager().status(AgentKind::cursor, true).state, ConnectionState::connected());

    // Loaded again: the record says the system made the file, so disconnecting deletes it.
    restart();
    ASSERT_TRUE(manager().disconnect(AgentKind::cursor).ok());
    EXPECT_FALSE(fs::exists(settings(AgentKind::cursor)));
    // Removing the last record leaves an empty object, not a missing file.
    EXPECT_EQ(readTextFile(paths.connectionsFile()), "{}");

    // A connect that rewrites an existing file records that the user owns it.
    writeTextFile(settings(AgentKind::cursor), "{}");
    ASSERT_TRUE(manager().connect(AgentKind::cursor, true).ok());
    EXPECT_EQ(*recorded().get("createdFile"), JSONValue::boolean(false));
    EXPECT_EQ(*recorded().get("gateCommands"), JSONValue::boolean(true));
    ASSERT_TRUE(manager().disconnect(AgentKind::cursor).ok());
    // The user's {} does not come back as such: the version and an empty hooks section stay
    // behind. Both sides are compared as parsed values, so the layout plays no part.
    EXPECT_EQ(*JSONValue::parse(readTextFile(settings(AgentKind::cursor))), *JSONValue::parse(R"({"version":1,"hooks":{}})"));
}

TEST_F(ConnectionManagerTest, OneBadRecordDiscardsTheRecordFile) {
    install(AgentKind::cursor);
    ASSERT_TRUE(manager().connect(AgentKind::cursor, true).ok());
    auto stored = *JSONValue::parse(readTextFile(paths.connectionsFile()));
    // The added record has no gateCommands, which the saved ones carry. It belongs to Claude, yet
    // Cursor's valid record beside it is given up as well when the file is loaded after the
    // restart.
    stored.set("claude", *JSONValue::parse(R"({"connectedAt":1.5,"createdFile":false})"));
    writeTextFile(paths.connectionsFile(), stored.compact());
    restart();
    // Without its record Cursor's file counts as the user's: disconnecting keeps it.
    ASSERT_TRUE(manager().disconnect(AgentKind::cursor).ok());
    EXPECT_EQ(*JSONValue::parse(readTextFile(settings(AgentKind::cursor))), *JSONValue::parse(R"({"version":1,"hooks":{}})"));
}

// A record that cannot be saved (a folder in its place stands for a full
// disk: root writes through any mode) says so in the system log, and why.
TEST_F(ConnectionManagerTest, ARecordThatCannotBeSavedIsLogged) {
    install(AgentKind::cursor);
    // Creating a folder inside makes the record file's own path a folder, so the file cannot be
    // put there.
    fs::create_directories(paths.connectionsFile() / "in-the-way");
    testing::CaughtLogLines log;
    // The connect still succeeds: the hooks are in the settings file by then, and a lost record
    // does not undo them. The log line is the one sign of the failure checked here, so the catcher
    // has to be in place before this call.
    ASSERT_TRUE(manager().connect(AgentKind::cursor, true).ok());
    EXPECT_NE(log.lineWith({"Quillaro: could not save connections.json", "Is a directory"}), "")
        << ::testing::PrintToString(log.lines());
}

TEST_F(ConnectionManagerTest, DisconnectingWithoutAFileForgetsTheAgent) {
    install(AgentKind::codex);
    ASSERT_TRUE(manager().connect(AgentKind::codex, true).ok());
    fs::remove(settings(AgentKind::codex));
    auto change = manager().disconnect(AgentKind::codex);
    ASSERT_TRUE(change.ok());
    // A change with nothing but the agent and the path filled in. Comparing whole objects covers
    // the remaining fields too, so an invented diff line, event or backup would fail. The call
    // counts as a success and still clears the record.
    ConfigChange empty;
    empty.agent = AgentKind::codex;
    empty.path = settings(AgentKind::codex);
    EXPECT_EQ(*change, empty);
    EXPECT_EQ(readTextFile(paths.connectionsFile()), "{}");
}

TEST_F(ConnectionManagerTest, LinkedSettingsFileStaysALink) {
    fs::path target = home() / "dotfiles/claude.json";
    writeTextFile(target, R"({"model":"opus"})");
    install(AgentKind::claude);
    fs::create_symlink(target, settings(AgentKind::claude));

    auto connected = manager().connect(AgentKind::claude, true);
    ASSERT_TRUE(connected.ok());
    EXPECT_TRUE(fs::is_symlink(settings(AgentKind::claude)));
    // The caller sees the path of the link, the one the agent uses, while the text goes into the
    // file it names.
    EXPECT_EQ(connected->path, settings(AgentKind::claude));
    // The backup is named after the link, not its target: the name ends in settings.json and not
    // in claude.json. Before it stands the time of the test's clock, with dashes in place of the
    // colons.
    EXPECT_EQ(connected->backup->filename(), "2026-03-04T05-06-07Z-settings.json");
    EXPECT_EQ(readTextFile(target), connected->after);
    ASSERT_TRUE(manager().disconnect(AgentKind::claude).ok());
    EXPECT_TRUE(fs::is_symlink(settings(AgentKind::claude)));
    EXPECT_EQ(*JSONValue::parse(readTextFile(target)), *JSONValue::parse(R"({"model":"opus"})"));

    // A dangling link, into a folder not made yet: the system creates the file
    // it names, and disconnecting deletes that file again but keeps the link.
    fs::path cursorTarget = home() / "dotfiles/cursor/hooks.json";
    install(AgentKind::cursor);
    // A relative link is resolved from the folder that holds it, not from the working directory.
    // Going up from there and down into dotfiles leads to cursorTarget, whose folder does not
    // exist yet.
    fs::create_symlink("../dotfiles/cursor/hooks.json", settings(AgentKind::cursor));
    ASSERT_TRUE(manager().connect(AgentKind::cursor, true).ok());
    EXPECT_TRUE(fs::is_symlink(settings(AgentKind::cursor)));
    EXPECT_EQ(manager().status(AgentKind::cursor, true).state, ConnectionState::connected());
    ASSERT_TRUE(manager().disconnect(AgentKind::cursor).ok());
    // is_symlink looks at the link itself and exists at what it names, so the two checks together
    // describe a link that dangles again.
    EXPECT_TRUE(fs::is_symlink(settings(AgentKind::cursor)));
    EXPECT_FALSE(fs::exists(cursorTarget));
    EXPECT_EQ(manager().status(AgentKind::cursor, true).state, ConnectionState::disconnected());
}

// A kill while an agent's settings were written leaves the new file beside
// them (beside the file a link names): the next start removes it, and no
// file of the agent's own, however named.
TEST_F(ConnectionManagerTest, ANewSettingsFileAKillLeftIsRemovedAtTheNextStart) {
    const fs::path target = home() / "dotfiles/claude.json";
    writeTextFile(target, R"({"model":"opus"})");
    install(AgentKind::claude);
    fs::create_symlink(target, settings(AgentKind::claude));
    install(AgentKind::codex);
    // Each leftover has the name of the settings file followed by .tmp- and sixteen hex digits.
    // The first lies beside the target of the link, so a search of the agent's own folder alone
    // would miss it.
    const fs::path left[] = {target.string() + ".tmp-0123456789abcdef",
                             settings(AgentKind::codex).string() + ".tmp-fedcba9876543210"};
    // The same ending on a name that is not the settings file's: removing whatever matches .tmp-
    // would delete the agent's data.
    const fs::path agents = settings(AgentKind::codex).parent_path() / "history.jsonl.tmp-0123456789abcdef";
    for (const fs::path& file : left) writeTextFile(file, "left by a kill");
    writeTextFile(agents, "the agent's own");

    // Called for its effect: getting the manager is enough to start the removal, with no connect
    // or status needed.
    manager();
    for (const fs::path& file : left) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(agents));
    EXPECT_EQ(readTextFile(target), R"({"model":"opus"})");
}

// The user's own layout survives a connect and a disconnect byte for byte:
// line ends, tabs, escapes and arrays on one line.
TEST_F(ConnectionManagerTest, ConnectThenDisconnectGivesBackTheSameBytes) {
    struct Row { AgentKind agent; std::string text; };
    const Row rows[] = {
        {AgentKind::claude,
         "{\r\n\t\"model\": \"opus\",\r\n\t\"env\": {\"GREETING\": \"gr\\u00fc\\u00df dich\", \"P\": \"a\\/b\"},\r\n"
         "\t\"permissions\": {\"allow\": [\"Bash(ls:*)\", \"Read\"]},\r\n\t\"hooks\": {\r\n"
         "\t\t\"PreToolUse\": [{\"matcher\": \"Bash\", \"hooks\": [{\"type\": \"command\", \"command\": \"~/bin/check.sh\"}]}]\r\n"
         "\t}\r\n}\r\n"},
        {AgentKind::cursor,
         "{\r\n\t\"version\": 1,\r\n\t\"hooks\": {\r\n\t\t\"stop\": [ { \"command\": \"say \\u0022done\\u0022\" } ]\r\n"
         "\t},\r\n\t\"x\": \"\\ud83d\\ude00\"\r\n}\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(cliName(row.agent));
        install(row.agent);
        writeTextFile(settings(row.agent), row.text);
        auto connected = manager().connect(row.agent, true);
        ASSERT_TRUE(connected.ok()) << connected.error().message;
        const std::string written = readTextFile(settings(row.agent));
        EXPECT_EQ(manager().status(row.agent, true).state, ConnectionState::connected());
        // The new entries follow the file's own style.
        EXPECT_TRUE(written.starts_with(row.text.substr(0, row.text.find(",\r\n") + 3)));
        // Steps from one \n to the next and looks at the byte before it, so the line ends of the
        // added entries are covered as well as the user's. One bare \n would leave the file with
        // mixed line ends.
        for (size_t at = written.find('\n'); at != std::string::npos; at = written.find('\n', at + 1))
            ASSERT_EQ(written[at - 1], '\r') << written;
        // The rows indent with tabs and hold no two spaces in a row, so a pair found here would
        // come from entries indented in another style.
        EXPECT_EQ(written.find("  "), std::string::npos) << written;

        ASSERT_TRUE(manager().disconnect(row.agent).ok());
        EXPECT_EQ(readTextFile(settings(row.agent)), row.text);
    }
}

// Another program (the agent itself, when the user allows something for
// good) writing the file while we connect keeps its write.
TEST_F(ConnectionManagerTest, AWriteByAnotherProgramMeanwhileIsNeverLost) {
    install(AgentKind::claude);
    const fs::path file = settings(AgentKind::claude);
    writeTextFile(file, R"({"permissions": {"allow": []}})");
    int rounds = 0;
    const std::string theirs = R"j({"permissions": {"allow": ["Bash(make:*)"]}})j";
    // Runs after the new text has been worked out and just before the file is replaced, the moment
    // at which another program's write could be lost.
    manager().files().beforeReplacing = [&] {
        // Counts each round but writes in the first alone: the counter goes from 0 to 1 with a
        // write, then from 1 to 2 without. The manager has to notice the new text, work out its
        // change from that and try again, hence two rounds.
        if (rounds++ == 0) writeTextFile(file, theirs);
    };
    auto connected = manager().connect(AgentKind::claude, true);
    ASSERT_TRUE(connected.ok()) << connected.error().message;
    EXPECT_EQ(rounds, 2);
    const auto document = *JSONValue::parse(readTextFile(file));
    EXPECT_EQ(*document.get("permissions"), *JSONValue::parse(R"j({"allow": ["Bash(make:*)"]})j"));
    EXPECT_EQ(HookConfigEditor::forAgent(AgentKind::claude).installedEvents(document),
              HookCatalog::installedEvents(AgentKind::claude));
    // One backup, of the text that was replaced.
    EXPECT_EQ(backupCount(AgentKind::claude), 1u);
    EXPECT_EQ(readTextFile(*connected->backup), theirs);

    // A program that never stops: we give up after a few rounds, leaving its
    // last text and no backup behind.
    install(AgentKind::cursor);
    writeTextFile(settings(AgentKind::cursor), "{}");
    rounds = 0;
    std::string last;
    manager().files().beforeReplacing = [&] {
        // The number makes the text different in each round. Writing the same text again would let
        // the second attempt find the file unchanged and succeed.
        last = "{\"round\": " + std::to_string(++rounds) + "}";
        writeTextFile(settings(AgentKind::cursor), last);
    };
    auto gaveUp = manager().connect(AgentKind::cursor, true);
    ASSERT_FALSE(gaveUp.ok());
    EXPECT_EQ(gaveUp.error().message, "Quillaro couldn't write " + settings(AgentKind::cursor).string() +
                                          ": another program kept changing it while Quillaro was writing it. "
                                          "Nothing was changed.");
    // The callback ran once per attempt, so the count shows that the manager neither gave up early
    // nor went on past its limit.
    EXPECT_EQ(rounds, ConnectionManager::kWriteAttempts);
    EXPECT_EQ(readTextFile(settings(AgentKind::cursor)), last);
    EXPECT_EQ(backupCount(AgentKind::cursor), 0u);
    // The other program's last text holds no hooks, and the failed connect must not have recorded
    // the agent as connected.
    EXPECT_EQ(manager().status(AgentKind::cursor, true).state, ConnectionState::disconnected());
}

// A file that is not ours to write is refused before anything is written,
// backups included; one that is keeps its permissions.
TEST_F(ConnectionManagerTest, AFileNotOursToWriteIsRefusedAndOursKeepsItsMode) {
    install(AgentKind::claude);
    const fs::path file = settings(AgentKind::claude);
    const std::string text = R"({"model": "opus"})";
    writeTextFile(file, text);
    ::chmod(file.c_str(), 0640);
    // Writing replaces the file, so its mode has to be carried over to the new one. Otherwise a
    // connect could open the file to more users, or to fewer, than its owner chose.
    ASSERT_TRUE(manager().connect(AgentKind::claude, true).ok());
    EXPECT_EQ(modeOf(file), 0640u);
    ASSERT_TRUE(manager().disconnect(AgentKind::claude).ok());
    EXPECT_EQ(modeOf(file), 0640u);
    const size_t backups = backupCount(AgentKind::claude);

    struct Row { const char* name; std::function<bool()> makeIt; std::string reason; };
    // The order matters. The read-only row leaves mode 0444, so the next one sets 0644 before it
    // gives the file away; otherwise the message could name the wrong reason.
    const Row rows[] = {
        // Decided by the permissions, so that it holds for root too.
        {"read-only", [&] { return ::chmod(file.c_str(), 0444) == 0; }, "it is read-only"},
        {"another user's", [&] { return ::chmod(file.c_str(), 0644) == 0 && ::chown(file.c_str(), 65534, 65534) == 0; },
         "it belongs to another user ("},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Giving a file to another user normally needs root. Without it the chown fails and the
        // test ends as skipped, with the read-only row already checked.
        if (!row.makeIt()) GTEST_SKIP() << "this user cannot make a file " << row.name << " here";
        // Both calls are made before the loop body runs, so the preview and the connect meet the
        // same file. The preview has to refuse as well, or a user would be shown a change that
        // cannot be applied.
        for (auto attempt : {manager().previewConnect(AgentKind::claude, true), manager().connect(AgentKind::claude, true)}) {
            ASSERT_FALSE(attempt.ok());
            EXPECT_TRUE(attempt.error().message.starts_with("Quillaro couldn't write " + file.string() + ": " + row.reason))
                << attempt.error().message;
            EXPECT_TRUE(attempt.error().message.ends_with(". Nothing was changed."));
        }
        EXPECT_EQ(readTextFile(file), text);
        EXPECT_EQ(backupCount(AgentKind::claude), backups);
        // Reading is still possible in both rows, so the status reports the agent as disconnected
        // and not as unreadable.
        EXPECT_EQ(manager().status(AgentKind::claude, true).state, ConnectionState::disconnected());
    }
}

TEST_F(ConnectionManagerTest, HelperProblemsStopConnectingFirst) {
    install(AgentKind::claude);
    // A second manager whose helper source does not exist. Its connect has to fail before the
    // settings are touched: hooks written first would name a program that is not there, and the
    // agent would run them.
    auto noHelper = makeManager(root / "absent/quillaro-hook");
    auto failed = noHelper->connect(AgentKind::claude, true);
    ASSERT_FALSE(failed.ok());
    EXPECT_FALSE(fs::exists(settings(AgentKind::claude)));
    EXPECT_FALSE(fs::exists(paths.connectionsFile()));

    ASSERT_TRUE(manager().connect(AgentKind::claude, true).ok());
    EXPECT_EQ(readTextFile(paths.helperPath()), readTextFile(standIn));
    const std::string command = HookCatalog::command(paths.helperPath(), AgentKind::claude, "Stop");
    // The command is searched for in its quoted JSON form, because that is how it stands in the
    // file; quotes or backslashes in it would be escaped there.
    EXPECT_NE(readTextFile(settings(AgentKind::claude)).find(JSONValue::quote(command)), std::string::npos);
}

// Entries written when the state folder lay elsewhere run a helper that is
// no longer ours: the status asks for a reconnect, which re-points them.
TEST_F(ConnectionManagerTest, EntriesOfAnEarlierStateFolderAreRepointedByTheNextConnect) {
    install(AgentKind::claude);
    const fs::path earlier = home() / "earlier-state/bin/quillaro-hook";
    // Builds the old settings with the same editor and the same events, starting from no document,
    // so that the helper's path is the one thing that differs from what a connect would write now.
    auto old = HookConfigEditor::forAgent(AgentKind::claude)
                   .install(std::nullopt, HookCatalog::specs(AgentKind::claude, true),
                            [&](const std::string& event) { return HookCatalog::command(earlier, AgentKind::claude, event); });
    ASSERT_TRUE(old.ok());
    writeTextFile(settings(AgentKind::claude), old->written());
    // The list names the helper and no event: the entries themselves are complete, and just the
    // program they run is wrong.
    EXPECT_EQ(manager().status(AgentKind::claude, true).state, ConnectionState::needsReconnect({"helper"}));

    ASSERT_TRUE(manager().connect(AgentKind::claude, true).ok());
    EXPECT_EQ(manager().status(AgentKind::claude, true).state, ConnectionState::connected());
    const std::string text = readTextFile(settings(AgentKind::claude));
    // The old entries must be replaced, not joined by new ones; with both in place the agent would
    // run two commands for one event.
    EXPECT_EQ(text.find("earlier-state"), std::string::npos);
    const std::string command = HookCatalog::command(paths.helperPath(), AgentKind::claude, "Stop");
    EXPECT_NE(text.find(JSONValue::quote(command)), std::string::npos);
}

}  // namespace
}  // namespace quillaro
