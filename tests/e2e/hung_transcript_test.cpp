// A chat's transcript on a mount whose reads never return (an NFS or sshfs
// home whose server went away; here a FUSE file system that answers no
// read), through the real service host and helper and agents that are
// processes of their own. Skipped, saying why, on a machine that gives no
// FUSE mount; HookHandling.AStopNeverWaitsOnAStuckRead covers the stop there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "child_process.h"
#include "core/base/clock.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"
#include "support/chats_in_file.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace quillaro::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHost = std::string(QV_BIN_DIR) + "/quillaro-service-host";
const std::string kHook = std::string(QV_BIN_DIR) + "/quillaro-hook";

class HungTranscriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        mount = std::make_unique<ChildProcess>(std::vector<std::string>{QV_HUNG_MOUNT, hung.path().string()},
                                               std::map<std::string, std::string>{});
        if (mount->readLine(20) != "mounted")
            GTEST_SKIP() << "this machine gives no FUSE mount (no /dev/fuse, or mounting is not allowed)";
        // The agent: a shell under Claude Code's name, which stays once its hook is answered.
        fs::create_directories(agents.path() / "bin");
        fs::copy_file("/bin/sh", agents.path() / "bin/claude");
    }
    void TearDown() override {
        for (auto& agent : agentProcesses) agent->signalGroup(SIGKILL);
        // The reads still waiting fail, and the mount goes.
        if (mount && mount->pid() > 0) {
            mount->signal(SIGTERM);
            (void)mount->exitCodeWithin(10);
        }
    }

    std::unique_ptr<ChildProcess> startHost() {
        auto host = std::make_unique<ChildProcess>(
            std::vector<std::string>{kHost},
            std::map<std::string, std::string>{{"HOME", agents.path().string()},
                                               {"QUILLARO_HOME", state.path().string()}},
            true);
        // What it says as it starts comes before it is ready.
        std::optional<std::string> line;
        while ((line = host->readLine(20)) && notice(*line)) notices.push_back(*notice(*line));
        EXPECT_EQ(line, "ready");
        return host;
    }

    // The text of a notice line of the host.
    static std::optional<std::string> notice(const std::string& line) {
        auto said = JSONValue::parse(line);
        const JSONValue* text = said.ok() ? said->get("notice") : nullptr;
        if (!text || !text->stringValue()) return std::nullopt;
        return *text->stringValue();
    }

    // Chat `id` of an agent process of its own, whose prompt's transcript is
    // `transcript`: the helper's answer, then the agent stays.
    ChildProcess& prompt(const std::string& id, const fs::path& transcript) {
        const fs::path payload = agents.path() / (id + ".json");
        writeTextFile(payload, R"({"session_id":")" + id +
                                   R"(","hook_event_name":"UserPromptSubmit","cwd":"/srv","prompt":"go on",)"
                                   R"("transcript_path":")" + transcript.string() + "\"}");
        auto agent = std::make_unique<ChildProcess>(
            std::vector<std::string>{(agents.path() / "bin/claude").string(), "-c",
                                     "\"$0\" --agent claude --event UserPromptSubmit < \"$1\"; echo answered $?; "
                                     "sleep 600",
                                     kHook, payload.string()},
            std::map<std::string, std::string>{{"HOME", agents.path().string()},
                                               {"QUILLARO_HOME", state.path().string()}},
            true);
        EXPECT_EQ(agent->readLine(20), "answered 0") << id;
        agentProcesses.push_back(std::move(agent));
        return *agentProcesses.back();
    }

    // The status of chat `id` as the host lists it; the notices said before
    // the list go to `notices`.
    std::string status(ChildProcess& host, const std::string& id) {
        host.send("sessions\n");
        while (auto line = host.readLine(20)) {
            if (auto said = notice(*line)) notices.push_back(*said);
            auto list = JSONValue::parse(*line);
            if (!list.ok() || !list->arrayValue()) continue;
            for (const JSONValue& chat : *list->arrayValue()) {
                const JSONValue* key = chat.get("key");
                const JSONValue* chatId = key ? key->get("id") : nullptr;
                const JSONValue* status = chat.get("status");
                if (chatId && chatId->stringValue() && *chatId->stringValue() == id && status && status->stringValue())
                    return *status->stringValue();
            }
            return "absent";
        }
        return "no list";
    }

    TempDir hung{"qv-hung"};
    TempDir agents{"qv-agents"};
    TempDir state{"qv-state"};
    std::unique_ptr<ChildProcess> mount;
    std::vector<std::unique_ptr<ChildProcess>> agentProcesses;
    std::vector<std::string> notices;
};

// The transcript of one chat hangs every read of it: the other chat's hooks
// are answered, a chat whose agent was killed leaves "working", and a quit
// returns within a few seconds, having folded the journal into
// sessions.json and let go of the folder's claim.
TEST_F(HungTranscriptTest, AHungTranscriptHoldsUpItsOwnChatAlone) {
    auto host = startHost();
    prompt("hung", hung.path() / "transcript.jsonl");
    // Quiet and working: the turn's look at its transcript begins, and sticks.
    ::sleep(3);
    prompt("free", agents.path() / "absent.jsonl");
    ChildProcess& killed = prompt("killed", agents.path() / "absent.jsonl");
    killed.signalGroup(SIGKILL);
    (void)killed.exitCode();
    EXPECT_TRUE(eventually([&] { return status(*host, "killed") == "ended"; }, 20)) << status(*host, "killed");
    prompt("free", agents.path() / "absent.jsonl");
    EXPECT_EQ(status(*host, "hung"), "working");

    const double quitAt = monotonicSeconds();
    host->send("quit\n");
    EXPECT_EQ(host->exitCodeWithin(10), 0);
    EXPECT_LT(monotonicSeconds() - quitAt, 5);
    const QuillaroPaths paths(state.path());
    EXPECT_FALSE(fs::exists(paths.appSupport() / "sessions.journal"));
    EXPECT_EQ(chatsInFileAlone(paths.sessionsFile()).size(), 3u);
    // A new start finds the folder free.
    auto next = startHost();
    next->send("quit\n");
    EXPECT_EQ(next->exitCodeWithin(10), 0);
}

// Four chats whose transcripts hang every read, as many as the reads have
// threads, and a fifth chat whose turn the user stopped in Claude Code: the
// fifth leaves "working" as it does alone, and the host says which chats'
// files cannot be read. After a quit and a start the four come back
// "working", and their files, the same as when they stuck, are not read
// again: the host says so of each, and none sticks; the fifth's next stopped
// turn is seen as ever, and each quit returns within a few seconds, the host
// ended and reaped.
TEST_F(HungTranscriptTest, FourHungTranscriptsHoldUpNoOtherChat) {
    constexpr int kHung = 4;
    const fs::path freeTranscript = agents.path() / "free.jsonl";
    auto stoppedTurn = [&](ChildProcess& host) {
        prompt("free", freeTranscript);
        // Written after the prompt's hook, as Claude Code writes it once
        // stopped: again until its time is past the answer's, as the file
        // system's clock may lag by a tick.
        const double answeredAt = SystemClock().now();
        struct stat written {};
        do {
            writeTextFile(freeTranscript,
                          R"({"type":"user","message":{"content":[{"type":"text","text":"[Request interrupted by user]"}]}})"
                          "\n");
            ASSERT_EQ(::stat(freeTranscript.c_str(), &written), 0);
        } while (double(written.st_mtim.tv_sec) + double(written.st_mtim.tv_nsec) * 1e-9 <= answeredAt);
        EXPECT_TRUE(eventually([&] { return status(host, "free") != "working"; }, 30)) << status(host, "free");
    };
    // Whether some notice says `words` of file `i`.
    auto told = [&](int i, const std::string& words) {
        const std::string file = (hung.path() / (std::to_string(i) + ".jsonl")).string();
        return std::any_of(notices.begin(), notices.end(), [&](const std::string& notice) {
            return notice.find(file) != std::string::npos && notice.find(words) != std::string::npos;
        });
    };
    auto toldOfEveryHungChat = [&](ChildProcess& host, const std::string& words) {
        return eventually(
            [&] {
                (void)status(host, "free");
                for (int i = 0; i < kHung; ++i)
                    if (!told(i, words)) return false;
                return true;
            },
            30);
    };
    const std::string stuckNow = "doesn't end (", stuckBefore = "didn't end when Quillaro last ran (";
    auto quitInTime = [&](std::unique_ptr<ChildProcess>& host) {
        const double quitAt = monotonicSeconds();
        host->send("quit\n");
        EXPECT_EQ(host->exitCodeWithin(10), 0) << "not ended and reaped";
        EXPECT_LT(monotonicSeconds() - quitAt, 5);
    };

    auto host = startHost();
    for (int i = 0; i < kHung; ++i) prompt("hung-" + std::to_string(i), hung.path() / (std::to_string(i) + ".jsonl"));
    stoppedTurn(*host);
    EXPECT_TRUE(toldOfEveryHungChat(*host, stuckNow)) << notices.size() << " notice(s)";
    for (int i = 0; i < kHung; ++i) EXPECT_EQ(status(*host, "hung-" + std::to_string(i)), "working");
    quitInTime(host);

    notices.clear();
    host = startHost();
    for (int i = 0; i < kHung; ++i) EXPECT_EQ(status(*host, "hung-" + std::to_string(i)), "working");
    EXPECT_TRUE(toldOfEveryHungChat(*host, stuckBefore)) << notices.size() << " notice(s)";
    // By the time the fifth chat is read, a read of the four would have stuck.
    stoppedTurn(*host);
    (void)status(*host, "free");
    for (int i = 0; i < kHung; ++i) EXPECT_FALSE(told(i, stuckNow)) << "file " << i << " was read again";
    // The user asks for one to be read: it is, and sticks again.
    host->send("read-again claude hung-0\n");
    EXPECT_TRUE(eventually(
        [&] {
            (void)status(*host, "free");
            return told(0, stuckNow);
        },
        30));
    quitInTime(host);
}

}  // namespace
}  // namespace quillaro::testing
