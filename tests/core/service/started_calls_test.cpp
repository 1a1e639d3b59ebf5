// Which held permission request a chat's tool call that ran answers.
#include <gtest/gtest.h>

#include <map>

#include "core/service/started_calls.h"

namespace quillaro {
namespace {

// Every step happens in this one chat, so the cases test how calls are matched within a chat, not
// across chats.
const SessionKey kChat{AgentKind::claude, "s1"};

// One thing that happens in the chat: a call announced, a request asking
// about a command, a request's end, a call that ran (and the request it
// shows answered in the agent, 0 for none), or the turn's end.
struct Step {
    enum class Kind { announced, asked, allowed, denied, ran, turnEnded } kind;
    std::string useId;
    // For a turn's end this holds the id of the sub-agent still running, not a command.
    std::string command;
    // A number local to its case, counted from 1 because 0 means no request. On a ran step it is
    // the expected result, not an input.
    int request = 0;
};
Step announced(std::string useId, std::string command) { return {Step::Kind::announced, useId, command}; }
// A request carries no use id, so it can be matched to an announced call only by its command and
// sub-agent.
Step asked(int request, std::string command) { return {Step::Kind::asked, "", command, request}; }
Step allowed(int request) { return {Step::Kind::allowed, "", "", request}; }
Step denied(int request) { return {Step::Kind::denied, "", "", request}; }
Step ran(std::string useId, std::string command, int answers = 0) { return {Step::Kind::ran, useId, command, answers}; }
// The turn's end; `running`: the sub-agent it lists as still running.
Step turnEnded(std::string running = "") { return {Step::Kind::turnEnded, "", running, 0}; }

// Builds a turn-end payload with one running background task and reads it back through listedIn.
// The id is put into the JSON unescaped, so it must be plain text such as "a1".
SubagentsGoingOn listedAsRunning(const std::string& agent) {
    if (agent.empty()) return SubagentsGoingOn::none();
    auto turnEnd = JSONValue::parse(R"({"background_tasks":[{"id":")" + agent + R"(","status":"running"}]})");
    return SubagentsGoingOn::listedIn(*turnEnd);
}

// A Bash call of `command`; "make@a1" is "make" run by sub-agent "a1".
ToolCall bash(const std::string& command, const std::string& useId) {
    // Without an "@" the position is npos, and substr then keeps the whole command. For "make@a1"
    // it is 4, giving the command "make" and the agent "a1".
    const size_t at = command.find('@');
    JSONValue input = JSONValue::object({});
    input.set("command", JSONValue::string(command.substr(0, at)));
    ToolCall call{.tool = "Bash",
                  .input = std::make_shared<const JSONValue>(std::move(input)),
                  .useId = std::nullopt,
                  .agent = std::nullopt};
    // An empty id leaves the field unset, which is how a request's call differs from one announced
    // or run.
    if (!useId.empty()) call.useId = useId;
    if (at != std::string::npos) call.agent = command.substr(at + 1);
    return call;
}

// Each case is a script of steps played in order. In the sub-agent case request 1 asks about a2's
// "make" and request 2 about a1's, so A, run by a1, must answer 2 although it was announced first.
// Where a request was already allowed, the run that follows must answer nothing, even while
// another request for the same command is still open. After a denial the remaining run answers the
// request left.
TEST(StartedCalls, ACallThatRanAnswersOnlyTheRequestThatAskedAboutIt) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"two calls of one command each keep their request",
         {announced("A", "make"), announced("B", "make"), asked(1, "make"), asked(2, "make"), ran("B", "make", 2),
          ran("A", "make", 1)}},
        {"two sub-agents' calls of one command are told apart, whichever asks first",
         {announced("A", "make@a1"), announced("B", "make@a2"), asked(1, "make@a2"), asked(2, "make@a1"),
          ran("A", "make@a1", 2), ran("B", "make@a2", 1)}},
        {"calls of other commands keep theirs",
         {announced("A", "make"), announced("B", "test"), asked(1, "test"), asked(2, "make"), ran("A", "make", 2),
          ran("B", "test", 1)}},
        {"a call that never asked ran beside the one asking",
         {announced("A", "make"), announced("B", "make"), asked(1, "make"), ran("A", "make"), ran("B", "make", 1)}},
        {"the call the user allowed ran under the other's id",
         {announced("A", "make"), announced("B", "make"), asked(1, "make"), asked(2, "make"), allowed(1),
          ran("B", "make"), allowed(2), ran("A", "make")}},
        {"one announced after the request asked is not its call",
         {announced("A", "make"), asked(1, "make"), announced("B", "make"), ran("A", "make", 1)}},
        {"a denied call does not run in the other's place",
         {announced("A", "make"), announced("B", "make"), asked(1, "make"), asked(2, "make"), denied(1),
          ran("B", "make", 2)}},
        {"calls announced before a restart: each allowed one runs unknown",
         {asked(1, "make"), asked(2, "make"), allowed(1), ran("X", "make"), allowed(2), ran("Y", "make")}},
        {"a call announced after an earlier request was answered is not that request's",
         {asked(1, "make"), allowed(1), announced("A", "make"), asked(2, "make"), ran("A", "make", 2)}},
        {"a call announced before a restart was answered in the agent",
         {asked(1, "make"), asked(2, "test"), ran("X", "make", 1), ran("Y", "test", 2)}},
        {"after the turn's end nothing is held",
         {announced("A", "make"), asked(1, "make"), turnEnded(), ran("A", "make")}},
        {"a sub-agent the turn's end lists as running keeps its calls, another does not",
         {announced("A", "make@a1"), announced("B", "make@a2"), asked(1, "make@a1"), asked(2, "make@a2"),
          turnEnded("a1"), ran("B", "make@a2"), ran("A", "make@a1", 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tracker for each case, so calls and requests left open by one cannot match in the
        // next.
        StartedCalls calls;
        // Maps a case's small request numbers to the random ids the tracker sees.
        std::map<int, UUID> requests;
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Kind::announced: calls.note(kChat, bash(step.command, step.useId)); break;
                case Step::Kind::asked:
                    // Stored before binding, since later steps look the id up with at(), which
                    // throws if a case names a request it never asked.
                    requests[step.request] = UUID::random();
                    calls.bind(kChat, requests[step.request], bash(step.command, ""));
                    break;
                // Allowed and denied both end the request; only the last argument, true for a
                // denial, tells them apart.
                case Step::Kind::allowed: calls.ended(kChat, requests.at(step.request), false); break;
                case Step::Kind::denied: calls.ended(kChat, requests.at(step.request), true); break;
                case Step::Kind::turnEnded: calls.forget(kChat, listedAsRunning(step.command)); break;
                case Step::Kind::ran: {
                    const std::optional<UUID> answered = calls.ran(kChat, bash(step.command, step.useId));
                    // A step numbered 0 expects no request at all, so an answer credited to the
                    // wrong call fails here too.
                    if (step.request) EXPECT_EQ(answered, requests.at(step.request)) << "ran " << step.useId;
                    else EXPECT_FALSE(answered) << "ran " << step.useId;
                }
            }
        }
    }
}

// A chat that announces calls by the thousand that never run (denied,
// failed) keeps the last few; a call asked about is kept however many follow.
TEST(StartedCalls, AChatKeepsABoundedNumberOfCalls) {
    StartedCalls calls;
    const UUID asking = UUID::random();
    // Noted and bound before the flood, so this is the oldest call and would be the first to go if
    // age alone decided.
    calls.note(kChat, bash("make", "asked"));
    calls.bind(kChat, asking, bash("make", ""));
    // Each command and id is different, so no call stands in for another, and none has a request.
    for (int i = 0; i < 5000; ++i) calls.note(kChat, bash("step " + std::to_string(i), "toolu_" + std::to_string(i)));
    // The first of them forgotten: a request about it counts as one never announced.
    const UUID late = UUID::random();
    calls.bind(kChat, late, bash("step 0", ""));
    // The id "unknown" was never announced, yet the run answers the late request, so that request
    // was not tied to the forgotten "toolu_0".
    EXPECT_EQ(calls.ran(kChat, bash("step 0", "unknown")), late);
    // The bound call still gives its own request after 5000 later ones.
    EXPECT_EQ(calls.ran(kChat, bash("make", "asked")), asking);
}

}  // namespace
}  // namespace quillaro
