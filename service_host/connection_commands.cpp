/*
 * Lets the host's input change and show how agents are connected. Each handler checks its
 * argument, calls the connection manager and prints what came of it, then returns true, so that a
 * failure never stops the host. The handlers hold references to the manager and the output, so
 * both must outlive the table's use.
 */
#include "service_host/connection_commands.h"

#include "core/json/json_coding.h"

namespace quillaro {
namespace {

// The hook entries the application installs: with command gating.
constexpr bool kGateCommands = true;

// Accepts one word and nothing after it: "claude now" leaves "now" in `rest` and is refused. An
// empty result means the error is already printed, so callers just stop.
std::optional<AgentKind> agentArgument(std::string_view command, std::string_view arguments, HostOutput& output) {
    std::string_view rest;
    std::string_view name = firstWord(arguments, rest);
    auto agent = fromRaw<AgentKind>(name);
    if (agent && rest.empty()) return agent;
    output.error("\"" + std::string(command) + "\" needs one agent: claude, codex, cursor or antigravity, not \"" +
                 std::string(arguments) + "\".");
    return std::nullopt;
}

void printOutcome(const char* done, AgentKind agent, const Result<ConfigChange>& change,
                  const ConnectionManager& connections, HostOutput& output) {
    JSONObjectBuilder line;
    if (change) line.add(done, agent).add("change", summaryJSON(*change));
    else line.add("error", change.error().message).add("agent", agent);
    // The status is read after the attempt, so it shows the state that came of it, on failure too.
    output.json(line.add("status", toJSON(connections.status(agent, kGateCommands))).build());
}

}  // namespace

void addConnectionCommands(CommandTable& table, ConnectionManager& connections, HostOutput& output) {
    table.add("connect", "connect AGENT", [&](std::string_view arguments) {
        if (auto agent = agentArgument("connect", arguments, output))
            printOutcome("connected", *agent, connections.connect(*agent, kGateCommands), connections, output);
        return true;
    });
    table.add("disconnect", "disconnect AGENT", [&](std::string_view arguments) {
        if (auto agent = agentArgument("disconnect", arguments, output))
            printOutcome("disconnected", *agent, connections.disconnect(*agent), connections, output);
        return true;
    });
    table.add("status", "status [AGENT]", [&](std::string_view arguments) {
        // The table has already dropped leading blanks, so "status" followed by blanks alone lands
        // here too.
        if (arguments.empty()) {
            JSONValue::Array all;
            for (const auto& status : connections.allStatuses()) all.push_back(toJSON(status));
            output.json(JSONValue::array(std::move(all)));
        } else if (auto agent = agentArgument("status", arguments, output)) {
            output.json(toJSON(connections.status(*agent, kGateCommands)));
        }
        return true;
    });
}

}  // namespace quillaro
