// quillaro-hook --agent <name> --event <event>
//
// Run by an agent's hook with the hook's JSON on standard input. Passes the
// call to the running application over the hook channel and prints its
// answer; whenever anything stands in the way it prints the adapter's safe
// answer instead, so an agent is never blocked by us. The event "StatusLine"
// only records Claude Code's rate limits. A person who runs it by hand with
// wrong arguments is told so on standard error, which agents do not read.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/clock.h"
#include "core/connections/hook_catalog.h"
#include "core/gating/environment_risk.h"
#include "core/hook/adapters.h"
#include "core/hook/hook_client.h"
#include "core/hook/hook_wire.h"
#include "core/records/status_line_recorder.h"
#include "core/service/host_app.h"
#include "core/service/process_probe.h"
#include "hook/agent_watch.h"
#include "hook/call_deadlines.h"
#include "hook/debug_trace.h"
#include "hook/hook_input.h"
#include "hook/payload_trimming.h"

namespace quillaro {
namespace {

constexpr int kAncestorSteps = 8;
// Agents write the whole hook at once; one that stops writing for a while
// gets the safe answer. The first byte may come later: an agent on a loaded
// machine can take seconds to start writing.
constexpr InputWaits kInputWaits{.firstByte = 10.0, .idle = 2.0};
constexpr std::string_view kUsage =
    "usage: quillaro-hook --agent claude|codex|cursor|antigravity --event EVENT < hook.json";

// The argument after the first occurrence of `flag`; absent when the flag is
// missing or last.
std::optional<std::string_view> argument(int argc, char** argv, std::string_view flag) {
    for (int i = 0; i < argc; ++i)
        if (argv[i] == flag) return i + 1 < argc ? std::optional<std::string_view>(argv[i + 1]) : std::nullopt;
    return std::nullopt;
}

bool asksForHelp(int argc, char** argv) {
    if (argc <= 1) return true;
    for (int i = 1; i < argc; ++i)
        if (argv[i] == std::string_view("--help") || argv[i] == std::string_view("-h")) return true;
    return false;
}

// One line on standard error, in one write.
void tellPerson(std::string_view text) {
    std::string line = std::string(text) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
}

// The events Quillaro writes into the agent's settings, and the status line.
bool isKnownEvent(AgentKind agent, const std::string& event) {
    return event == "StatusLine" || HookCatalog::installedEvents(agent).contains(event);
}

// Prints the answer's text (with a line feed, in one write) and gives the
// exit code, 2 turned into 0: the agents read 2 as a refusal of their own.
int finish(const HookOutput& output) {
    if (!output.stdoutText.empty()) {
        std::string text = output.stdoutText + "\n";
        std::string_view rest = text;
        while (!rest.empty()) {
            ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            rest.remove_prefix(static_cast<size_t>(n));
        }
    }
    return output.exitCode == 2 ? 0 : output.exitCode;
}

// The agent's commands run with this process's environment, inherited from
// the agent: what the gating may read of each variable (never a secret).
AgentEnvironment passedEnvironment() {
    AgentEnvironment passed;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable = *entry;
        const size_t equals = variable.find('=');
        if (equals == std::string_view::npos) continue;
        if (auto value = passedValue(variable.substr(0, equals), variable.substr(equals + 1)))
            passed.emplace(variable.substr(0, equals), std::move(*value));
    }
    return passed;
}

// "10 seconds", "1.5 seconds", "1 second".
std::string secondsText(double seconds) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, seconds);
    return std::string(digits, written.ptr) + (seconds == 1 ? " second" : " seconds");
}

// The hook's JSON object, or why there is none.
Result<JSONValue> readPayload() {
    HookInput input = readHookInput(STDIN_FILENO, kInputWaits);
    if (const auto* timedOut = std::get_if<HookInput::TimedOut>(&input.value))
        return Error{timedOut->started
                         ? "Standard input stopped for " + secondsText(kInputWaits.idle) +
                               " before one whole JSON object had arrived."
                         : "Nothing came on standard input for " + secondsText(kInputWaits.firstByte) + ".",
                     ETIMEDOUT};
    const auto& read = std::get<HookInput::Read>(input.value);
    auto parsed = JSONValue::parseData(read.bytes);
    if (!parsed.ok() || !parsed->isObject()) return Error{"Standard input did not hold one JSON object.", EINVAL};
    return std::move(parsed).value();
}

int run(int argc, char** argv) {
    if (asksForHelp(argc, argv)) {
        tellPerson(kUsage);
        return 0;
    }
    auto agentName = argument(argc, argv, "--agent");
    auto eventName = argument(argc, argv, "--event");
    if (!agentName || !eventName) {
        tellPerson(kUsage);
        return 0;
    }
    auto agent = fromRaw<AgentKind>(*agentName);
    if (!agent) {
        tellPerson("quillaro-hook: unknown agent \"" + std::string(*agentName) +
                   "\"; the agents are claude, codex, cursor and antigravity.");
        return 0;
    }
    const std::string event(*eventName);
    if (!isKnownEvent(*agent, event))
        tellPerson("quillaro-hook: Quillaro does not install the event \"" + event + "\" for " +
                   std::string(*agentName) + "; it is passed on all the same.");

    const AgentAdapter& adapter = Adapters::adapter(*agent);
    const HookOutput failSafe = adapter.failSafe(event);
    const QuillaroPaths paths = QuillaroPaths::forOwnFilesOfThisUser();
    const bool tracing = debugTraceEnabled(paths);
    const Date now = SystemClock::shared().now();
    // Why the agent gets its safe answer, for the trace.
    auto fallBack = [&](const std::string& reason) {
        if (tracing) appendFallbackTrace(paths, *agentName, event, reason, now);
        return finish(failSafe);
    };

    auto parsed = readPayload();
    if (!parsed.ok()) return fallBack(parsed.error().message);
    JSONValue payload = std::move(*parsed);

    if (event == "StatusLine") {
        if (tracing) {
            JSONValue traced = payload;
            trimPayload(traced);
            appendDebugTrace(paths, *agentName, event, traced, now);
        }
        StatusLineRecorder::record(payload, paths.claudeLimitsFile(), now);
        return 0;
    }

    trimPayload(payload);
    if (tracing) appendDebugTrace(paths, *agentName, event, payload, now);

    // What follows reads the secret and other processes: worth it only where
    // the service listens. It comes before connecting, so that the request
    // follows the connection at once and the service's thread finds it as it wakes.
    auto socket = HookClient::listeningSocket(paths);
    if (!socket.ok()) return fallBack(socket.error().message);
    auto secret = paths.readSecret();
    if (!secret.ok()) return fallBack(secret.error().message);

    const CallDeadlines deadlines = callDeadlines(adapter, event, paths);
    const pid_t self = ::getpid();
    auto agentPid = ProcessProbe::agentAncestor(self, *agent, kAncestorSteps);

    HookRequest request;
    request.agent = std::string(cliName(*agent));
    request.event = event;
    request.payload = std::make_shared<const JSONValue>(std::move(payload));
    request.pid = self;
    request.host = HostApp::detect(HostApp::currentEnvironment());
    request.agentPid = agentPid;
    std::function<bool()> agentWaits;
    if (adapter.mayHold(event)) {
        // Only a call that may be held is asked whether nobody watches its
        // run, or has its command judged; the others are answered at once,
        // spared reading the agent's arguments and gathering its environment.
        request.noHold = (agentPid && ProcessProbe::isHeadless(*agentPid, *agent)) ||
                         std::getenv("QUILLARO_NO_HOLD") != nullptr;
        request.environment = passedEnvironment();
        // A held call waits only while its agent does: when the agent's own
        // time-out ends the shell that ran us, or the agent itself goes, the
        // helper leaves, and with its connection the request leaves Quillaro.
        agentWaits = [watch = AgentWatch::ofThisProcess()] { return watch.stillWaits(); };
    }
    const std::string line = Wire::encode(request, *secret);
    auto connection = HookClient::connect(*socket, deadlines.connect);
    if (!connection.ok()) return fallBack(connection.error().message);
    auto sent = HookClient::send(std::move(*connection), line, deadlines.answer, agentWaits);
    if (!sent.ok()) return fallBack(sent.reason);
    return finish(sent.response->output);
}

}  // namespace
}  // namespace quillaro

int main(int argc, char** argv) {
    quillaro::readClocksBySystemCall();
    // An agent that stops reading must not turn our answer into a signal death.
    ::signal(SIGPIPE, SIG_IGN);
    return quillaro::run(argc, argv);
}
