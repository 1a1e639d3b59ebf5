// The service host's commands that connect and disconnect agents and report
// their connection status, each printing one JSON line.
#pragma once

#include "core/connections/connection_manager.h"
#include "service_host/command_table.h"
#include "service_host/host_output.h"

namespace quillaro {

// connect AGENT: {"connected": agent, "change": {...}, "status": {...}}
// disconnect AGENT: {"disconnected": agent, "change": {...}, "status": {...}}
// status [AGENT]: the agent's status object, or a list of all four.
// A failure prints {"error": sentence, "agent": agent}.
void addConnectionCommands(CommandTable& table, ConnectionManager& connections, HostOutput& output);

}  // namespace quillaro
