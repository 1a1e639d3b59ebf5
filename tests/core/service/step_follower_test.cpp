// Antigravity's step records are read before each hook call's event is
// applied, within a bound: a call whose read is stuck is answered, or held,
// with what the chat knows, and what the steps add reaches the chat (and a
// held request) once they are read.
#include <fcntl.h>
#include <sys/stat.h>

#include <condition_variable>
#include <fstream>

#include "core/base/scoped_fd.h"

#include "tests/core/service/service_fixture.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;
using testing::eventually;

// Reads that stay stuck, as on a stalled disk, until the test lets them go
// (or, should a call wait for one, until that call's test has failed).
class StuckSteps {
public:
    ~StuckSteps() { release(); }

    std::vector<AntigravityStep> read(std::optional<int64_t> after) {
        std::unique_lock lock(mutex_);
        ++reads_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(20), [&] { return released_; });
        std::vector<AntigravityStep> steps;
        for (const AntigravityStep& step : written_)
            if (!after || step.index > *after) steps.push_back(step);
        return steps;
    }
    bool waitForRead() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return reads_ > 0; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    int reads() {
        std::lock_guard lock(mutex_);
        return reads_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool released_ = false;
    int reads_ = 0;
    const std::vector<AntigravityStep> written_{
        {.index = 1, .isUser = true, .text = "fix the build", .hasToolCalls = false, .time = std::nullopt,
         .toolTitle = std::nullopt, .question = std::nullopt, .toolName = std::nullopt},
        {.index = 2, .isUser = false, .text = "Fixed it.", .hasToolCalls = false, .time = std::nullopt,
         .toolTitle = std::nullopt, .question = std::nullopt, .toolName = std::nullopt},
    };
};

bool answeredSoon(std::future<HookOutput>& answer) {
    return answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

class StepFollowing : public testing::ServiceTest {
protected:
    std::string payload(const std::string& steps = "/steps/g1.jsonl") {
        return R"({"conversationId":"g1","workspacePaths":["/work/app"],"transcriptPath":")" + steps + R"("})";
    }
    Session chat() { return *service->store().session(key); }

    const SessionKey key{AgentKind::antigravity, "g1"};
};

TEST_F(StepFollowing, CallsAreAnsweredWhileTheStepsAreStuckAndTheAnswerArrivesLater) {
    StuckSteps stuck;
    makeService([&](const std::string&, std::optional<int64_t> after) { return stuck.read(after); });

    auto started = callInBackground(testing::hookRequest("antigravity", "PreInvocation", payload()));
    ASSERT_TRUE(answeredSoon(started.answer));
    ASSERT_TRUE(stuck.waitForRead());
    for (int i = 0; i < 3; ++i) {
        auto tool = callInBackground(testing::hookRequest(
            "antigravity", "PostToolUse", R"({"conversationId":"g1","toolCall":{"name":"view_file","args":{}}})"));
        EXPECT_TRUE(answeredSoon(tool.answer));
    }

    // The end of the turn is held at once, showing what the chat knew.
    auto stop = callInBackground(testing::hookRequest("antigravity", "Stop", payload()));
    auto pending = waitForPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].request.detail, std::nullopt);
    EXPECT_EQ(alertsSoFar().at(0).kind, Alert::Kind::waitingReply);

    stuck.release();
    ASSERT_TRUE(eventually([&] { return service->pendingRequests().at(0).request.detail == "Fixed it."; }));
    service->waitForQueuedWork();
    // The stuck read and one more for every call that came meanwhile.
    EXPECT_EQ(stuck.reads(), 2);
    Session shown = chat();
    EXPECT_EQ(shown.title, "fix the build");
    EXPECT_EQ(shown.lastMessage, "Fixed it.");
    EXPECT_EQ(shown.transcriptStep, 2);
    // The turn's end and the wait for a reply show the answer in the chat.
    for (const TimelineItem& item : shown.timeline) {
        if (item.kind == TimelineKind::message) {
            EXPECT_EQ(item.detail(), "Fixed it.") << item.text();
        }
    }
    EXPECT_TRUE(std::any_of(shown.timeline.begin(), shown.timeline.end(),
                            [](const TimelineItem& item) { return item.detail() == "fix the build"; }));

    // Letting the agent stop says "Finished" with the answer read meanwhile.
    ASSERT_TRUE(service->letStop(key));
    EXPECT_EQ(stop.answer.get().stdoutText, R"({"decision":"stop"})");
    EXPECT_EQ(alertsSoFar().back().kind, Alert::Kind::finished);
    EXPECT_EQ(alertsSoFar().back().detail, "Fixed it.");
}

// The turn's end's own read outlasts its wait: the call is held at once, and
// the answer that read finds (moving the chat's step mark past it) still
// reaches the held request, the chat and the "Finished" alert.
TEST_F(StepFollowing, AnAnswerReadAfterTheTurnsEndStoppedWaitingStillReachesTheChat) {
    StuckSteps stuck;
    makeService([&](const std::string&, std::optional<int64_t> after) { return stuck.read(after); });

    auto stop = callInBackground(testing::hookRequest("antigravity", "Stop", payload()));
    ASSERT_TRUE(stuck.waitForRead());
    auto pending = waitForPending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].request.detail, std::nullopt);

    stuck.release();
    ASSERT_TRUE(eventually([&] { return service->pendingRequests().at(0).request.detail == "Fixed it."; }));
    service->waitForQueuedWork();
    EXPECT_EQ(chat().lastMessage, "Fixed it.");
    EXPECT_EQ(chat().transcriptStep, 2);
    ASSERT_TRUE(service->letStop(key));
    EXPECT_EQ(stop.answer.get().stdoutText, R"({"decision":"stop"})");
    EXPECT_EQ(alertsSoFar().back().kind, Alert::Kind::finished);
    EXPECT_EQ(alertsSoFar().back().detail, "Fixed it.");
}

TEST_F(StepFollowing, StepFilesThatCannotBeReadNowDelayNoCall) {
    const std::string prompt =
        R"({"step_index":1,"type":"USER_INPUT","content":"<USER_REQUEST>add a test</USER_REQUEST>"})" "\n";
    const std::string answer = R"({"step_index":2,"type":"PLANNER_RESPONSE","content":"Added one."})" "\n";
    const fs::path fifo = home / "fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer ever opens it
    const fs::path growing = home / "growing.jsonl";
    ScopedFd writer(::open(growing.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const std::string half = prompt + answer.substr(0, 30);
    ASSERT_EQ(::write(writer.get(), half.data(), half.size()), static_cast<ssize_t>(half.size()));

    for (const fs::path& steps : {fifo, growing}) {
        SCOPED_TRACE(steps.filename());
        makeService();
        service->settings().update([](QuillaroSettings& s) { s.gating.paused = true; });
        auto call = callInBackground(testing::hookRequest("antigravity", "Stop", payload(steps.string())));
        ASSERT_TRUE(answeredSoon(call.answer));
        EXPECT_EQ(call.answer.get().stdoutText, R"({"decision":"stop"})");
        service->waitForQueuedWork();
        EXPECT_EQ(chat().lastMessage, std::nullopt);
    }
    // The half-written step is taken in once it is whole.
    EXPECT_EQ(chat().title, "add a test");
    const std::string rest = answer.substr(30);
    ASSERT_EQ(::write(writer.get(), rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    call("antigravity", "Stop", payload(growing.string()));
    service->waitForQueuedWork();
    EXPECT_EQ(chat().lastMessage, "Added one.");
}

// The steps as Antigravity writes them: the prompt before the call that
// starts the turn, the answer before the turn's end. The prompt comes first
// in the chat, and the held turn's end (its alert and its request) carries
// this turn's answer, not the one before.
TEST_F(StepFollowing, EachCallTakesInTheStepsWrittenBeforeIt) {
    const fs::path steps = home / "g1.jsonl";
    auto append = [&](const std::string& line) { std::ofstream(steps, std::ios::app | std::ios::binary) << line << "\n"; };
    auto turn = [&](int first, const std::string& prompt, const std::string& reply) {
        append(R"({"step_index":)" + std::to_string(first) + R"(,"type":"USER_INPUT","content":"<USER_REQUEST>)" + prompt +
               R"(</USER_REQUEST>"})");
        call("antigravity", "PreInvocation", payload(steps.string()));
        append(R"({"step_index":)" + std::to_string(first + 1) + R"(,"type":"PLANNER_RESPONSE","content":")" + reply +
               R"("})");
        return callInBackground(testing::hookRequest("antigravity", "Stop", payload(steps.string())));
    };

    auto first = turn(1, "fix the build", "Fixed it.");
    EXPECT_EQ(waitForPending().at(0).request.detail, "Fixed it.");
    EXPECT_EQ(alertsSoFar().at(0).detail, "Fixed it.");
    ASSERT_TRUE(service->letStop(key));
    first.answer.get();

    auto second = turn(3, "now the tests", "Tests pass.");
    EXPECT_EQ(waitForPending().at(0).request.detail, "Tests pass.");
    EXPECT_EQ(alertsSoFar().back().detail, "Tests pass.");
    std::vector<std::string> order;
    for (const TimelineItem& item : chat().timeline) order.push_back(std::string(item.text()) + ": " + std::string(item.detail().value_or("")));
    EXPECT_EQ(order, (std::vector<std::string>{"You: fix the build", "Finished the turn: Fixed it.",
                                               "Waiting for your reply: Fixed it.", "You let it stop: ",
                                               "You: now the tests", "Finished the turn: Tests pass.",
                                               "Waiting for your reply: Tests pass."}));
    ASSERT_TRUE(service->letStop(key));
    second.answer.get();
}

}  // namespace
}  // namespace quillaro
