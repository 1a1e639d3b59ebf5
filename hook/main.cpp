// quillaro-hook --agent <name> --event <event>
//
// Run by an agent's hook with the hook's JSON on standard input. Passes the
// call to the running application over the hook channel and prints its
// answer; whenever anything stands in the way it prints the adapter's safe
// answer instead, so an agent is never blocked by us. The event "StatusLine"
// only records Claude Code's rate limits.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/hook/adapters.h"
#include "core/hook/hook_client.h"
#include "core/records/status_line_recorder.h"
#include "core/service/host_app.h"
#include "core/service/process_probe.h"
#include "hook/debug_trace.h"
#include "hook/held_wait.h"
#include "hook/payload_trimming.h"

namespace quillaro {
namespace {

constexpr size_t kMaxInputBytes = 32 * 1024 * 1024;
constexpr int kAncestorSteps = 8;
constexpr double kFireAndForgetWait = 1.0;
constexpr double kFireAndForgetConnect = 0.15;
constexpr double kHeldConnect = 0.4;

// The argument after the first occurrence of `flag`; absent when the flag is
// missing or last.
std::optional<std::string_view> argument(int argc, char** argv, std::string_view flag) {
    for (int i = 0; i < argc; ++i)
        if (argv[i] == flag) return i + 1 < argc ? std::optional<std::string_view>(argv[i + 1]) : std::nullopt;
    return std::nullopt;
}

// Standard input up to one read past 32 MiB; nothing from a terminal.
std::string readStandardInput() {
    std::string input;
    if (::isatty(STDIN_FILENO)) return input;
    char buffer[65536];
    while (input.size() < kMaxInputBytes) {
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        input.append(buffer, static_cast<size_t>(n));
    }
    return input;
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

int run(int argc, char** argv) {
    auto agentName = argument(argc, argv, "--agent");
    if (!agentName) return 0;
    auto agent = fromRaw<AgentKind>(*agentName);
    if (!agent) return 0;
    auto eventName = argument(argc, argv, "--event");
    if (!eventName) return 0;
    const std::string event(*eventName);

    const AgentAdapter& adapter = Adapters::adapter(*agent);
    const HookOutput failSafe = adapter.failSafe(event);
    const QuillaroPaths paths = QuillaroPaths::forThisUser();

    auto parsed = JSONValue::parseData(readStandardInput());
    if (!parsed.ok() || !parsed->isObject()) return finish(failSafe);
    JSONValue payload = std::move(*parsed);
    const bool tracing = debugTraceEnabled(paths);
    const Date now = SystemClock::shared().now();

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

    auto secret = paths.readSecret();
    if (!secret.ok()) return finish(failSafe);

    const bool fireAndForget = adapter.isFireAndForget(event);
    const pid_t self = ::getpid();
    auto agentPid = ProcessProbe::agentAncestor(self, *agent, kAncestorSteps);
    const bool headless = agentPid && ProcessProbe::isHeadless(*agentPid, *agent);

    HookRequest request;
    request.agent = std::string(cliName(*agent));
    request.event = event;
    request.payload = std::move(payload);
    request.pid = self;
    request.host = HostApp::detect(HostApp::currentEnvironment());
    request.agentPid = agentPid;
    request.noHold = headless || std::getenv("QUILLARO_NO_HOLD") != nullptr;

    auto sent = HookClient::send(request, paths, *secret, fireAndForget ? kFireAndForgetConnect : kHeldConnect,
                                 fireAndForget ? kFireAndForgetWait : heldEventWait(paths));
    return finish(sent.ok() ? sent.response->output : failSafe);
}

}  // namespace
}  // namespace quillaro

int main(int argc, char** argv) {
    // An agent that stops reading must not turn our answer into a signal death.
    ::signal(SIGPIPE, SIG_IGN);
    return quillaro::run(argc, argv);
}
