// The saved history through the real service host and helper, with a long
// history already saved: what a prompt of huge characters costs it, what
// each save writes, what a SIGKILL loses, what a copy of the folder keeps,
// what a quit leaves and where damaged files go.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "child_process.h"
#include "core/base/clock.h"
#include "core/json/json_value.h"
#include "core/model/activity_log.h"
#include "core/model/quillaro_paths.h"
#include "core/model/session_persistence.h"
#include "support/chats_in_file.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;
using Environment = std::map<std::string, std::string>;

const std::string kHost = std::string(QV_BIN_DIR) + "/quillaro-service-host";
const std::string kHook = std::string(QV_BIN_DIR) + "/quillaro-hook";

// Bytes the process has written so far ("wchar" of /proc/<pid>/io).
double bytesWritten(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    double value = 0;
    while (io >> name >> value)
        if (name == "wchar:") return value;
    return 0;
}

class HistoryTest : public ::testing::Test {
protected:
    // `count` recent chats of 40 entries each, saved as the host saves them.
    std::vector<Session> saveLongHistory(int count = 500) {
        const double now = SystemClock().now();
        std::vector<Session> history;
        for (int i = 0; i < count; ++i) {
            Session chat;
            chat.key = {AgentKind::claude, "old-" + std::to_string(i)};
            chat.startedAt = chat.lastActivityAt = now - 60 - i;
            for (int j = 0; j < 40; ++j)
                chat.timeline.push_back(
                    {UUID::random(), chat.startedAt, TimelineKind::tool, "Ran tests", std::string(200, 'x')});
            history.push_back(std::move(chat));
        }
        SessionPersistence(paths.sessionsFile()).save(history);
        return history;
    }

    uintmax_t savedBytes() const {
        std::error_code absent;
        const auto journalBytes = fs::file_size(journal(), absent);
        return fs::file_size(paths.sessionsFile()) + (absent ? 0 : journalBytes);
    }

    fs::path journal() const { return paths.appSupport() / "sessions.journal"; }

    // Whether the sessions file or its journal holds `text`.
    bool onDisk(const std::string& text) const {
        return readTextFile(paths.sessionsFile()).find(text) != std::string::npos ||
               (fs::exists(journal()) && readTextFile(journal()).find(text) != std::string::npos);
    }

    // Waits up to `seconds` for `text` to be on disk.
    bool soonOnDisk(const std::string& text, double seconds = 6) const {
        const double deadline = monotonicSeconds() + seconds;
        while (!onDisk(text) && monotonicSeconds() < deadline) ::usleep(20'000);
        return onDisk(text);
    }

    // The host on the state folder in `home` (the test's own by default).
    std::unique_ptr<ChildProcess> startHost(const fs::path& home = {}) {
        auto host = std::make_unique<ChildProcess>(
            std::vector<std::string>{kHost},
            Environment{{"HOME", agents.path().string()}, {"QUILLARO_HOME", (home.empty() ? state.path() : home).string()}},
            true);
        EXPECT_TRUE(host->started());
        EXPECT_EQ(host->readLine(20), "ready");
        return host;
    }

    void quit(ChildProcess& host) {
        host.send("quit\n");
        EXPECT_EQ(host.exitCode(), 0);
    }

    // One Claude Code hook call through the real helper.
    void claudeCall(const std::string& event, const std::string& payload) {
        ChildProcess hook({kHook, "--agent", "claude", "--event", event},
                          {{"HOME", agents.path().string()}, {"QUILLARO_HOME", state.path().string()}});
        ASSERT_TRUE(hook.started());
        hook.send(payload);
        hook.closeInput();
        (void)hook.readToEnd(60);
        EXPECT_EQ(hook.exitCode(), 0);
    }

    // A prompt in chat `id`, through the real helper.
    void prompt(const std::string& id, const std::string& text) {
        claudeCall("UserPromptSubmit", R"({"session_id":")" + id +
                                           R"(","hook_event_name":"UserPromptSubmit","cwd":"/srv","prompt":")" + text +
                                           "\"}");
    }

    size_t chatCount(ChildProcess& host) {
        host.send("sessions\n");
        while (auto line = host.readLine(20)) {
            auto value = JSONValue::parse(*line);
            if (value.ok() && value->arrayValue()) return value->arrayValue()->size();
        }
        ADD_FAILURE() << "no list of chats";
        return 0;
    }

    TempDir agents{"qv-agents"};
    TempDir state{"qv-state"};
    QuillaroPaths paths{state.path()};
};

// Three chats and a quit leave them in sessions.json alone; five more and a
// change to the first are in the journal beside it when the host is killed.
// A copy of the folder as `cp -a` makes it (every inode new) reads all
// eight with the change, and its quit leaves them in its sessions.json alone.
TEST_F(HistoryTest, ACopiedFolderKeepsEveryChatAndAQuitLeavesThemInTheFile) {
    auto host = startHost();
    for (const char* id : {"c1", "c2", "c3"}) prompt(id, "first round");
    quit(*host);
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_EQ(chatsInFileAlone(paths.sessionsFile()).size(), 3u);

    host = startHost();
    for (const char* id : {"c4", "c5", "c6", "c7", "c8"}) prompt(id, "second round");
    prompt("c1", "a change");
    ASSERT_TRUE(soonOnDisk("a change"));
    for (const char* id : {"c4", "c5", "c6", "c7", "c8"}) ASSERT_TRUE(soonOnDisk(std::string("\"") + id + "\""));
    host->signal(SIGKILL);
    (void)host->exitCode();
    EXPECT_EQ(chatsInFileAlone(paths.sessionsFile()).size(), 3u) << "the second round is in the journal alone";

    TempDir copy{"qv-copy"};
    const QuillaroPaths copied(copy.path());
    fs::create_directories(copied.appSupport().parent_path());
    ASSERT_EQ(std::system(("cp -a '" + paths.appSupport().string() + "' '" + copied.appSupport().string() + "'").c_str()),
              0);
    host = startHost(copy.path());
    EXPECT_EQ(chatCount(*host), 8u);
    quit(*host);
    EXPECT_FALSE(fs::exists(copied.appSupport() / "sessions.journal"));
    const auto chats = chatsInFileAlone(copied.sessionsFile());
    EXPECT_EQ(chats.size(), 8u);
    EXPECT_NE(chats.count("c1") ? chats.at("c1").find("a change") : std::string::npos, std::string::npos)
        << "the change is lost";
}

// Three chats and a quit; a start and two more, in the journal; then
// another program removes the journal or sessions.json, or puts a file in
// the journal's place by rename() as a folder kept in step does. Whether
// four more chats come or nothing happens after (the host notices the change
// without a save to make), a kill 5 s later loses no chat. An older copy of
// the journal says nothing; another program's file is kept aside, and the
// host says where. So too for the journal a start read after a kill.
TEST_F(HistoryTest, AJournalOrFileRemovedOrReplacedUnderTheHostLosesNoChat) {
    const std::string keptNotice =
        R"({"notice":"Another program replaced the chats' journal, so Quillaro set that file aside as )"
        R"(~/.local/share/quillaro/sessions.journal.bad"})";
    const fs::path placed = paths.appSupport() / "placed";
    auto putInPlace = [&](const std::string& text) {
        writeTextFile(placed, text);
        ASSERT_EQ(std::rename(placed.c_str(), journal().c_str()), 0);
    };
    auto removeJournal = [&] { fs::remove(journal()); };
    auto copyJournal = [&] { putInPlace(readTextFile(journal())); };
    auto anotherJournal = [&] {
        putInPlace(readTextFile(journal()) + R"({"key":{"agent":"codex","id":"elsewhere"}})" "\n");
    };
    struct Case {
        const char* name;
        std::function<void()> change;
        bool moreChats;  // four more chats come after the change
        bool keptAside = false;
        bool killedBefore = false;  // the journal is the one a start read
    };
    const Case cases[] = {
        {"the journal removed, then more chats", removeJournal, true},
        {"a copy of the journal in its place, then more chats", copyJournal, true},
        {"another file in the journal's place, then more chats", anotherJournal, true, true},
        {"the journal removed", removeJournal, false},
        {"a copy of the journal in its place", copyJournal, false},
        {"another file in the journal's place", anotherJournal, false, true},
        {"sessions.json removed", [&] { fs::remove(paths.sessionsFile()); }, false},
        {"the journal read after a kill removed", removeJournal, false, false, true},
    };
    const std::vector<std::string> firstTwoRounds = {"c1", "c2", "c3", "c4", "c5"};
    auto fileHoldsEveryChat = [&] {
        const std::string text = fs::exists(paths.sessionsFile()) ? readTextFile(paths.sessionsFile()) : "";
        return std::all_of(firstTwoRounds.begin(), firstTwoRounds.end(),
                           [&](const std::string& id) { return text.find('"' + id + '"') != std::string::npos; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(paths.appSupport());
        auto host = startHost();
        for (const char* id : {"c1", "c2", "c3"}) prompt(id, "first round");
        quit(*host);
        host = startHost();
        for (const char* id : {"c4", "c5"}) prompt(id, "second round");
        for (const char* id : {"c4", "c5"}) ASSERT_TRUE(soonOnDisk(std::string("\"") + id + "\""));
        if (c.killedBefore) {
            host->signal(SIGKILL);
            (void)host->exitCode();
            host = startHost();
        }
        ASSERT_FALSE(fileHoldsEveryChat()) << "the second round is in the journal alone";
        c.change();
        const std::string placedText = fs::exists(journal()) ? readTextFile(journal()) : "";
        if (c.moreChats) {
            for (const char* id : {"c6", "c7", "c8", "c9"}) prompt(id, "third round");
            ::sleep(5);
        } else {
            // The file is written whole first, then a new journal follows it.
            EXPECT_TRUE(eventually(
                [&] { return fileHoldsEveryChat() && fs::exists(journal()) && readTextFile(journal()) != placedText; },
                5))
                << "not written whole";
        }
        // The notice follows the save that kept the file aside; nothing else is said unasked.
        if (c.keptAside) {
            EXPECT_EQ(host->readLine(20), keptNotice);
        } else {
            host->send("sessions\n");
            EXPECT_EQ(host->readLine(20).value_or("").substr(0, 1), "[") << "a notice with nothing kept aside";
        }
        host->signal(SIGKILL);
        (void)host->exitCode();

        const size_t chats = c.moreChats ? 9 : 5;
        host = startHost();
        EXPECT_EQ(chatCount(*host), chats);
        quit(*host);
        EXPECT_EQ(chatsInFileAlone(paths.sessionsFile()).size(), chats);
        const fs::path bad = paths.appSupport() / "sessions.journal.bad";
        EXPECT_EQ(fs::exists(bad), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(readTextFile(bad), placedText);
        }
    }
}

// Three chats and a quit, a copy of sessions.json kept; the file removed, a
// start and two more chats; then the copy is put back while the host runs,
// by `cp` over the file or renamed into place as a restore or a folder kept
// in step does, and a chat comes. The host keeps the file put back aside
// before it saves, says where, and so again under a name of its own the
// second time: the restored chats are all in the folder, and the host's
// own in sessions.json.
TEST_F(HistoryTest, ASessionsFilePutBackWhileTheHostRunsIsKeptAsideAndNamed) {
    const fs::path copy = paths.appSupport() / "restore.json";
    auto copiedOver = [&] {
        ASSERT_EQ(std::system(("cp '" + copy.string() + "' '" + paths.sessionsFile().string() + "'").c_str()), 0);
    };
    auto renamedIn = [&] {
        writeTextFile(paths.appSupport() / "placed", readTextFile(copy));
        ASSERT_EQ(std::rename((paths.appSupport() / "placed").c_str(), paths.sessionsFile().c_str()), 0);
    };
    const std::pair<const char*, std::function<void()>> cases[] = {{"cp over the file", copiedOver},
                                                                   {"renamed into place", renamedIn}};
    for (const auto& [name, putBack] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(paths.appSupport());
        auto host = startHost();
        for (const char* id : {"c1", "c2", "c3"}) prompt(id, "first round");
        quit(*host);
        fs::copy_file(paths.sessionsFile(), copy);
        fs::remove(paths.sessionsFile());
        host = startHost();
        for (const char* id : {"c4", "c5"}) prompt(id, "second round");
        for (const char* id : {"c4", "c5"}) ASSERT_TRUE(soonOnDisk(std::string("\"") + id + "\""));
        for (const std::string kept : {"sessions.json.bad", "sessions.json.bad.1"}) {
            putBack();
            prompt("c6", "after " + kept);
            EXPECT_EQ(host->readLine(20),
                      R"({"notice":"Another program replaced the chats' file, so Quillaro set that file aside as )"
                      R"(~/.local/share/quillaro/)" + kept + "\"}");
            EXPECT_EQ(readTextFile(paths.appSupport() / kept), readTextFile(copy));
        }
        quit(*host);
        EXPECT_EQ(chatsInFileAlone(paths.appSupport() / "sessions.json.bad").size(), 3u);
        EXPECT_EQ(chatsInFileAlone(paths.appSupport() / "sessions.json.bad.1").size(), 3u);
        EXPECT_EQ(chatsInFileAlone(paths.sessionsFile()).size(), 3u) << "c4, c5 and c6";
    }
}

// A kill during the fold at quit of a long history (20 to 400 ms after
// "quit") leaves the new file of sessions.json beside it; the next start
// removes it, and those that kills left of the other files the host writes,
// and nothing else of the folder.
TEST_F(HistoryTest, AStartRemovesTheNewFilesAKillLeft) {
    saveLongHistory(800);
    auto leftBehind = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(paths.appSupport()))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    };
    for (int attempt = 0; attempt < 16 && leftBehind().empty(); ++attempt) {
        auto host = startHost();
        const std::string change = "a change " + std::to_string(attempt);
        prompt("busy", change);
        ASSERT_TRUE(soonOnDisk(change));
        host->send("quit\n");
        ::usleep(useconds_t(20'000 + (attempt * 97'000) % 380'000));
        host->signal(SIGKILL);
        (void)host->exitCode();
    }
    ASSERT_FALSE(leftBehind().empty()) << "no kill came during a whole write";
    for (const char* name : {"settings.json.tmp-0123456789abcdef", "activity.jsonl.tmp-fedcba9876543210"})
        writeTextFile(paths.appSupport() / name, "left by a kill");
    writeTextFile(paths.appSupport() / "notes.tmp-draft", "the user's own");

    auto host = startHost();
    EXPECT_EQ(leftBehind(), std::vector<std::string>{"notes.tmp-draft"});
    EXPECT_EQ(chatCount(*host), 801u);
    quit(*host);
}

// A chat that only the journal holds, whose line this version cannot read
// (a status from a newer version): the host keeps the journal aside under
// its own name and says where, keeps the chats it can read, and the next
// start finds everything whole and says nothing.
TEST_F(HistoryTest, AJournalLineThisVersionCannotReadIsKeptAsideAndNamed) {
    auto host = startHost();
    prompt("saved", "in the file");
    quit(*host);
    host = startHost();
    prompt("newer", "from a newer version");
    prompt("other", "readable");
    ASSERT_TRUE(soonOnDisk("from a newer version"));
    ASSERT_TRUE(soonOnDisk("readable"));
    host->signal(SIGKILL);
    (void)host->exitCode();
    std::string lines = readTextFile(journal());
    const size_t status = lines.find(R"("status":")", lines.find(R"("id":"newer")")) + 10;
    ASSERT_GT(status, 10u);
    lines.replace(status, lines.find('"', status) - status, "paused");
    writeTextFile(journal(), lines);

    host = startHost();
    EXPECT_EQ(host->readLine(20),
              R"({"notice":"Some chats couldn't be read, so Quillaro set the file aside as )"
              R"(~/.local/share/quillaro/sessions.journal.bad"})");
    EXPECT_EQ(readTextFile(paths.appSupport() / "sessions.journal.bad"), lines);
    EXPECT_EQ(chatCount(*host), 2u);
    quit(*host);
    const auto chats = chatsInFileAlone(paths.sessionsFile());
    EXPECT_EQ(chats.size(), 2u);
    EXPECT_TRUE(chats.count("saved") && chats.count("other"));

    host = startHost();
    host->send("sessions\n");
    EXPECT_EQ(host->readLine(20).value_or("").substr(0, 1), "[") << "no notice after a whole start";
    quit(*host);
}

// Prompts of one character each, made of two million accents: the prompts'
// chat is on disk within the save delay, so a SIGKILL then loses nothing,
// what the host saved stays in proportion to the history, and every chat
// comes back at the next start.
TEST_F(HistoryTest, HugeCharactersKeepTheHistorySmallAndAKillLosesNoChat) {
    saveLongHistory(300);
    const auto historyBytes = savedBytes();
    auto host = startHost();
    std::string accents;
    for (int i = 0; i < 2'000'000; ++i) accents += "\xcc\x81";
    for (const std::string letter : {"a", "b", "c"})
        claudeCall("UserPromptSubmit", R"({"session_id":"huge","hook_event_name":"UserPromptSubmit","cwd":"/srv","prompt":")" +
                                           letter + accents + "\"}");
    EXPECT_TRUE(soonOnDisk("\"huge\""));
    host->signal(SIGKILL);
    (void)host->exitCode();
    EXPECT_LT(savedBytes(), historyBytes + (1 << 20));

    host = startHost();
    EXPECT_EQ(chatCount(*host), 301u);
    quit(*host);
}

// Once the history is on disk, each save after an event writes about the
// chat that changed, not the whole history again.
TEST_F(HistoryTest, EachSaveWritesWhatChanged) {
    saveLongHistory();
    const auto historyBytes = savedBytes();
    auto host = startHost();
    auto toolCall = [&](int step) {
        claudeCall("PostToolUse", R"({"session_id":"busy","hook_event_name":"PostToolUse","cwd":"/srv",)"
                                  R"("tool_name":"Bash","tool_input":{"command":"make step)" +
                                      std::to_string(step) + R"("},"tool_response":{"stdout":"ok"}})");
    };
    toolCall(0);
    ASSERT_TRUE(soonOnDisk("make step0"));
    const double before = bytesWritten(host->pid());
    constexpr int kEvents = 3;
    for (int step = 1; step <= kEvents; ++step) {
        toolCall(step);
        ASSERT_TRUE(soonOnDisk("make step" + std::to_string(step)));
    }
    const double written = bytesWritten(host->pid()) - before;
    EXPECT_LT(written, double(historyBytes) / 4) << "over " << kEvents << " events";
    quit(*host);
}

// Each damaged history is kept aside under its own name as the host starts,
// and the host says where: a second damage keeps the copy of the first
// where the first notice said it was, and a start after a whole one says
// nothing.
TEST_F(HistoryTest, EachDamagedHistoryIsKeptUnderItsOwnName) {
    saveLongHistory();
    const std::string whole = readTextFile(paths.sessionsFile());
    const std::string firstDamage = whole.substr(0, whole.size() - 100);
    const std::string secondDamage = whole.substr(0, whole.size() / 2);
    const std::pair<std::string, std::string> damages[] = {{firstDamage, "sessions.json.bad"},
                                                           {secondDamage, "sessions.json.bad.1"}};
    for (const auto& [damaged, kept] : damages) {
        writeTextFile(paths.sessionsFile(), damaged);
        auto host = startHost();
        EXPECT_EQ(host->readLine(20), R"({"notice":"Some chats couldn't be read, so Quillaro set the file aside as )"
                                      R"(~/.local/share/quillaro/)" + kept + "\"}");
        EXPECT_TRUE(readTextFile(paths.appSupport() / kept) == damaged) << "kept before any save";
        EXPECT_GT(chatCount(*host), 200u);
        EXPECT_TRUE(testing::eventually([&] { return readTextFile(paths.sessionsFile()) != damaged; }))
            << "not written again whole before any change";
        quit(*host);
    }
    auto host = startHost();
    host->send("sessions\n");
    EXPECT_EQ(host->readLine(20).value_or("").substr(0, 1), "[") << "no notice after a whole start";
    quit(*host);
    EXPECT_TRUE(readTextFile(paths.appSupport() / "sessions.json.bad") == firstDamage);
    EXPECT_TRUE(readTextFile(paths.appSupport() / "sessions.json.bad.1") == secondDamage);
}

// A full activity history on disk: what the host writes for a few events
// follows those events rather than the whole history, which reads back
// whole with them.
TEST_F(HistoryTest, EachActivityWriteFollowsWhatArrived) {
    fs::create_directories(paths.appSupport());
    std::string saved;
    for (int i = 0; i < 3000; ++i)
        saved += toJSON(ActivityRecord{UUID::random(), 1'700'000'000, AgentKind::claude, "old", std::nullopt,
                                       TimelineKind::shell, "Ran step " + std::to_string(i), std::string(200, 'x')})
                     .written() +
                 "\n";
    writeTextFile(paths.activityFile(), saved);
    auto host = startHost();
    auto toolCall = [&](int step) {
        claudeCall("PostToolUse", R"({"session_id":"busy","hook_event_name":"PostToolUse","cwd":"/srv",)"
                                  R"("tool_name":"Bash","tool_input":{"command":"make step)" +
                                      std::to_string(step) + R"("},"tool_response":{"stdout":"ok"}})");
    };
    auto inActivity = [&](const std::string& text) {
        const double deadline = monotonicSeconds() + 8;
        while (monotonicSeconds() < deadline) {
            if (readTextFile(paths.activityFile()).find(text) != std::string::npos) return true;
            ::usleep(20'000);
        }
        return false;
    };
    toolCall(0);
    ASSERT_TRUE(inActivity("make step0"));
    const double before = bytesWritten(host->pid());
    constexpr int kEvents = 3;
    for (int step = 1; step <= kEvents; ++step) {
        toolCall(step);
        ASSERT_TRUE(inActivity("make step" + std::to_string(step)));
    }
    EXPECT_LT(bytesWritten(host->pid()) - before, double(saved.size()) / 4) << "over " << kEvents << " events";
    quit(*host);
    const auto back = ActivityLog(paths.activityFile(), 3000).recent(3000);
    ASSERT_EQ(back.size(), 3000u);
    EXPECT_EQ(back[kEvents + 1].text, "Ran step 2999");
}

}  // namespace
}  // namespace quillaro::testing
