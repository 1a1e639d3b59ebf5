// The service host's commands that answer held requests and list the chats,
// and the lines it prints for alerts and expired requests.
#pragma once

#include "core/service/quillaro_service.h"
#include "service_host/command_table.h"
#include "service_host/host_output.h"

namespace quillaro {

// allow REQUEST, deny REQUEST [message], reply REQUEST text…, sessions, quit.
void addServiceCommands(CommandTable& table, QuillaroService& service, HostOutput& output);

// {"alert", "agent", "session", "request"?, "title", "detail"?, "informational", "turnEnded"}
JSONValue alertLine(const Alert& alert);

// {"expired": request, "agent", "session", "title", "after": seconds held}
// for a held request that nobody answered in time; absent for other ends.
std::optional<JSONValue> expiredLine(const QuillaroService::EndedRequest& ended);

}  // namespace quillaro
