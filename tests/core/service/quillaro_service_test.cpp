// The service's construction, start, delayed saving, stop and queries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <future>

#include "core/connections/connection_manager.h"
#include "service_fixture.h"
#include "support/as_root.h"

namespace quillaro::testing {
namespace {

class Service : public ServiceTest {
protected:
    std::filesystem::path stateFolder() const { return service->paths().appSupport(); }
    std::filesystem::path sessionsFile() const { return stateFolder() / "sessions.json"; }

    static Session chat(AgentKind agent, std::string id, std::optional<std::string> folder, Date lastActivity) {
        Session s;
        s.key = SessionKey{agent, std::move(id)};
        s.projectPath = std::move(folder);
        s.status = SessionStatus::finished;
        s.startedAt = lastActivity - 10;
        s.lastActivityAt = lastActivity;
        return s;
    }

    void writeSessions(const std::vector<Session>& chats) {
        std::filesystem::create_directories(stateFolder());
        writeTextFile(sessionsFile(), toJSON(chats).compact());
    }

    // The sessions file's inode: a new one for every atomic write.
    ino_t sessionsInode() const {
        struct stat st{};
        return ::stat(sessionsFile().c_str(), &st) == 0 ? st.st_ino : 0;
    }

    void applyWorking(const std::string& id) {
        service->store().apply(serviceEvent(SessionKey{AgentKind::claude, id}, EventKind::working, clock.now()));
    }
};

TEST_F(Service, ConstructionRestoresOnlyTheUsersRecentChats) {
    const Date now = clock.now();
    const std::string saved = [&] {
        writeSessions({
            chat(AgentKind::claude, "keep", "/home/u/p", now - 100),
            chat(AgentKind::codex, "codex-root", "/", now - 100),
            chat(AgentKind::cursor, "draft-7", "/home/u/p", now - 100),
            chat(AgentKind::claude, "old", "/home/u/p", now - 86401),
            chat(AgentKind::claude, "day", "/home/u/p", now - 86400),
        });
        return readTextFile(sessionsFile());
    }();
    makeService();

    std::vector<std::string> ids;
    for (const auto& c : service->store().snapshot()) ids.push_back(c.key.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"day", "keep"}));
    // Construction neither notifies nor writes.
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(readTextFile(sessionsFile()), saved);

    // The dropped chats are gone from the next save.
    service->stop();
    std::vector<std::string> next;
    for (const Session& chat : SessionPersistence(sessionsFile()).load()) next.push_back(chat.key.id);
    std::sort(next.begin(), next.end());
    EXPECT_EQ(next, ids);
}

// A pipe in place of a state file would hold a blocking read for ever:
// start-up goes on without what it would have held, and nothing is written
// through it.
TEST_F(Service, StartsWithAPipeInPlaceOfEveryStateFile) {
    std::filesystem::create_directories(stateFolder());
    for (const char* name : {"sessions.json", "sessions.journal", "settings.json", "activity.jsonl"})
        ASSERT_EQ(::mkfifo((stateFolder() / name).c_str(), 0600), 0) << name;
    makeService();
    EXPECT_TRUE(service->store().snapshot().empty());
    EXPECT_EQ(service->settings().current(), QuillaroSettings());
    ASSERT_TRUE(service->start().ok());
    applyWorking("after");
    service->stop();
    // The pipe was kept aside and a real file took its place.
    struct stat st{};
    ASSERT_EQ(::lstat((stateFolder() / "sessions.json.bad").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(sessionsFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    const auto saved = SessionPersistence(sessionsFile()).load();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].key.id, "after");
}

TEST_F(Service, ABurstOfChangesIsSavedOnceAfterItsFirstChange) {
    for (int i = 0; i < 50; ++i) applyWorking("s" + std::to_string(i));
    EXPECT_EQ(sessionsInode(), 0u);  // nothing written yet
    ASSERT_TRUE(eventually([&] { return sessionsInode() != 0; }));
    ino_t first = sessionsInode();
    EXPECT_NE(readTextFile(sessionsFile()).find("\"s49\""), std::string::npos);
    struct stat st{};
    ::stat(sessionsFile().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // No second write for the same burst; a later change queues another,
    // of that chat alone, into the journal beside the file.
    service->waitForQueuedWork(QuillaroService::saveDelay);
    EXPECT_EQ(sessionsInode(), first);
    const std::filesystem::path journal = stateFolder() / "sessions.journal";
    const std::string journalBefore = readTextFile(journal);
    applyWorking("late");
    ASSERT_TRUE(eventually([&] { return readTextFile(journal).find("\"late\"") != std::string::npos; }));
    EXPECT_EQ(sessionsInode(), first);
    EXPECT_EQ(readTextFile(journal).find("\"s49\"", journalBefore.size()), std::string::npos);
}

// Saves never wait behind the watchers' work: with a watcher's tick still
// busy (as a start's first looks at a long history are on a loaded
// machine), a change is on disk within the save delay all the same.
TEST_F(Service, ASaveDoesNotWaitForTheWatchersWork) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> busy{false};
    service->addTimer(0.01, [&busy, released] {
        busy = true;
        released.wait();
    });
    ASSERT_TRUE(service->start().ok());
    ASSERT_TRUE(eventually([&] { return busy.load(); }));
    applyWorking("while-busy");
    const bool saved = eventually([&] { return sessionsInode() != 0; }, 5);
    release.set_value();
    EXPECT_TRUE(saved);
    EXPECT_NE(readTextFile(sessionsFile()).find("\"while-busy\""), std::string::npos);
}

// With a saved history, the first save after a start writes the chat that
// changed beside the file, as every later one does, not the history again.
TEST_F(Service, TheFirstSaveAfterAStartWritesWhatChanged) {
    std::vector<Session> history;
    for (int i = 0; i < 50; ++i) history.push_back(chat(AgentKind::claude, "old" + std::to_string(i), "/p", clock.now() - 60));
    writeSessions(history);
    const ino_t before = sessionsInode();
    makeService();
    ASSERT_TRUE(service->start().ok());
    applyWorking("new");
    ASSERT_TRUE(eventually([&] { return readTextFile(stateFolder() / "sessions.journal").find("\"new\"") != std::string::npos; }));
    EXPECT_EQ(sessionsInode(), before);
    service->stop();
    EXPECT_EQ(SessionPersistence(sessionsFile()).load().size(), 51u);
}

TEST_F(Service, StartFailsWhenTheStateFolderCannotBeMade) {
    // A file where a folder of the state folder's path should be.
    writeTextFile(QuillaroPaths(home.path()).appSupport().parent_path(), "not a folder");
    makeService();
    auto started = service->start();
    EXPECT_FALSE(started.ok());
    EXPECT_FALSE(std::filesystem::exists(QuillaroPaths(home.path()).socketPath()));
}

// One state folder, one service: a second one started while the first runs
// (here in the moment the folder is gone and before the first has made it
// again) says so, listens nowhere and writes nothing, so the first one's
// chats survive whichever quits last.
TEST_F(Service, ASecondServiceOnTheSameFolderLeavesWithoutWriting) {
    ASSERT_TRUE(service->start().ok());
    applyWorking("first");
    std::filesystem::remove_all(stateFolder());

    auto second = std::make_unique<QuillaroService>(QuillaroPaths(home.path()), clock, processes);
    auto started = second->start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message.find("Another Quillaro is already running with the data folder"),
              std::string::npos)
        << started.error().message;
    second->store().apply(serviceEvent(SessionKey{AgentKind::claude, "second"}, EventKind::working, clock.now()));
    second->waitForQueuedWork(QuillaroService::saveDelay);
    second->stop();
    second.reset();

    service->stop();
    const std::string saved = readTextFile(sessionsFile());
    EXPECT_NE(saved.find("\"first\""), std::string::npos);
    EXPECT_EQ(saved.find("\"second\""), std::string::npos);
    // Once the first has stopped, the folder is free for the next one.
    QuillaroService next(QuillaroPaths(home.path()), clock, processes);
    EXPECT_TRUE(next.start().ok());
}

// The claim's name in the abstract socket namespace is open to every local
// user: another user who binds it first (listening there or not) keeps no
// service from starting; only the lock in the owner's folder decides.
TEST_F(Service, AnotherUserHoldingTheClaimsNameStopsNothing) {
    if (!runsAsRoot()) return;
    const std::string name = StateFolderClaim::abstractName(service->paths());
    for (bool listens : {true, false}) {
        SCOPED_TRACE(listens ? "listening" : "bound only");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t squatter = ::fork();
        if (squatter == 0) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + 1, name.data(), name.size());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0 ||
                ::bind(fd, reinterpret_cast<sockaddr*>(&address),
                       socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0 ||
                (listens && ::listen(fd, 4) != 0))
                ::_exit(1);
            (void)!::write(ready[1], "r", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool bound = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (bound) {
            makeService();
            auto started = service->start();
            EXPECT_TRUE(started.ok()) << started.error().message;
            applyWorking("mine");
            service->stop();
            EXPECT_NE(readTextFile(sessionsFile()).find("\"mine\""), std::string::npos);
        }
        ::kill(squatter, SIGKILL);
        ::waitpid(squatter, nullptr, 0);
        ASSERT_TRUE(bound) << "the other user could not bind the name";
    }
}

// Any start that fails is a refusal, not only one refused by the claim:
// here the socket answers for another program, and the chats this service
// read and changed are not saved over the file.
TEST_F(Service, AStartThatFailsWritesNothing) {
    writeSessions({chat(AgentKind::claude, "saved", "/home/u/p", clock.now() - 10)});
    const std::string saved = readTextFile(sessionsFile());
    makeService();
    const std::string socket = service->paths().socketPath();
    const int impostor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(impostor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(impostor, 4), 0);

    auto started = service->start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message.find("Another Quillaro is already answering hooks"), std::string::npos)
        << started.error().message;
    applyWorking("late");
    service->waitForQueuedWork(QuillaroService::saveDelay);
    service->stop();
    EXPECT_EQ(readTextFile(sessionsFile()), saved);
    ::close(impostor);
}

// A sessions file larger than any the service writes (damaged: a chat, then
// nothing but zeros, sparse) is read in part, as a damaged one is: the chat
// at its start comes back, and the file is kept aside whole, never
// rewritten. The stop waits for the file's rewrite queued at the start, and
// its own save comes last: the chats in the file alone.
TEST_F(Service, ASessionsFileTooLargeIsReadInPartAndKeptAside) {
    writeSessions({chat(AgentKind::claude, "early", "/home/u/p", clock.now() - 10)});
    std::string start = readTextFile(sessionsFile());
    start.back() = ',';
    writeTextFile(sessionsFile(), start);
    const auto size = off_t(StateFile::kMaxBytes) + 1;
    ASSERT_EQ(::truncate(sessionsFile().c_str(), size), 0);
    EXPECT_EQ(QuillaroService::startBurstBytes(service->paths()), 0u);
    makeService();
    EXPECT_TRUE(service->store().session({AgentKind::claude, "early"}));
    ASSERT_TRUE(service->start().ok());
    applyWorking("after");
    service->stop();
    EXPECT_EQ(std::filesystem::file_size(stateFolder() / "sessions.json.bad"), uintmax_t(size));
    EXPECT_NE(readTextFile(sessionsFile()).find("\"early\""), std::string::npos);
    EXPECT_NE(readTextFile(sessionsFile()).find("\"after\""), std::string::npos);
    const std::filesystem::path file = sessionsFile(), journal = stateFolder() / "sessions.journal";
    const std::string saved = readTextFile(file);
    service.reset();  // its queues end
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(readTextFile(file), saved) << "written after the stop";
}

// A state folder that is another user's (a link to their folder) is refused
// whole: no secret, socket, chats, backups or helper are written there.
TEST_F(Service, AStateFolderOfAnotherUserIsRefusedWhole) {
    if (!runsAsRoot()) return;
    TempDir elsewhere;
    const std::filesystem::path theirs = elsewhere.path() / "quillaro";
    std::filesystem::create_directories(theirs);
    ::chmod(theirs.c_str(), 0777);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    std::filesystem::create_directories(stateFolder().parent_path());
    std::filesystem::create_symlink(theirs, stateFolder());
    makeService();

    auto started = service->start();
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().message.find("belongs to another user, so Quillaro did not use it"), std::string::npos)
        << started.error().message;
    applyWorking("s1");
    service->waitForQueuedWork(QuillaroService::saveDelay);
    service->stop();
    ConnectionManager connections(service->paths(), std::nullopt, std::nullopt, clock);
    std::filesystem::create_directories(home.path() / ".claude");
    writeTextFile(home.path() / ".claude/settings.json", "{}");
    EXPECT_FALSE(connections.connect(AgentKind::claude, false).ok());
    EXPECT_TRUE(std::filesystem::is_empty(theirs));
}

TEST_F(Service, StartListensAndStopSavesAndStopsListening) {
    ASSERT_TRUE(service->start().ok());
    const std::string socket = QuillaroPaths(home.path()).socketPath();
    EXPECT_TRUE(std::filesystem::exists(socket));
    applyWorking("s1");
    service->stop();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_NE(readTextFile(sessionsFile()).find("\"s1\""), std::string::npos);
}

TEST_F(Service, TimersTickFromStartUntilStop) {
    std::atomic<int> ticks{0};
    service->addTimer(0.01, [&] { ++ticks; });
    service->waitForQueuedWork(0.05);
    EXPECT_EQ(ticks, 0);
    ASSERT_TRUE(service->start().ok());
    ASSERT_TRUE(eventually([&] { return ticks >= 2; }));
    service->stop();
    service->waitForQueuedWork();  // a tick that had begun is over
    int stopped = ticks;
    service->waitForQueuedWork(0.05);  // past five more ticks' due times
    EXPECT_EQ(ticks, stopped);
}

TEST_F(Service, LastEventDateFallsBackToTheStoredChats) {
    writeSessions({chat(AgentKind::codex, "a", "/home/u/p", clock.now() - 500),
                   chat(AgentKind::codex, "b", "/home/u/p", clock.now() - 200)});
    makeService();
    EXPECT_EQ(service->lastEventDate(AgentKind::codex), clock.now() - 200);
    EXPECT_FALSE(service->lastEventDate(AgentKind::cursor));

    clock.advance(5);
    call("codex", "SessionStart", R"({"session_id":"c","hook_event_name":"SessionStart"})");
    EXPECT_EQ(service->lastEventDate(AgentKind::codex), clock.now());
}

TEST_F(Service, ContextSourceOfAChat) {
    EXPECT_FALSE(service->contextSource(SessionKey{AgentKind::claude, "none"}));
    EXPECT_FALSE(service->contextDocument(SessionKey{AgentKind::claude, "none"}));

    call("claude", "UserPromptSubmit",
         R"({"session_id":"s1","hook_event_name":"UserPromptSubmit","cwd":"/home/u/p","prompt":"Build it"})");
    clock.advance(1);
    call("claude", "PostToolUse",
         R"({"session_id":"s1","hook_event_name":"PostToolUse","tool_name":"Bash","tool_input":{"command":"make"}})");
    clock.advance(1);
    call("claude", "Notification", R"({"session_id":"other","hook_event_name":"Notification","message":"hi"})");
    service->store().apply(serviceEvent(SessionKey{AgentKind::claude, "s1"}, EventKind::error, clock.now(), std::nullopt, "It broke."));

    auto source = service->contextSource(SessionKey{AgentKind::claude, "s1"});
    ASSERT_TRUE(source);
    EXPECT_EQ(source->projectPath, "/home/u/p");
    EXPECT_TRUE(source->hadError);
    EXPECT_EQ(source->lastMessage, "It broke.");
    ASSERT_EQ(source->observed.size(), 2u);  // oldest first, this chat only
    EXPECT_EQ(source->observed[0].kind, TimelineKind::reply);
    EXPECT_EQ(source->observed[1].kind, TimelineKind::shell);
    EXPECT_TRUE(service->contextDocument(SessionKey{AgentKind::claude, "s1"}));
}

}  // namespace
}  // namespace quillaro::testing
