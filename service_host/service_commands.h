// The service host's commands that answer held requests and list the chats,
// and the line it prints for each alert.
#pragma once

#include "core/service/quillaro_service.h"
#include "service_host/command_table.h"
#include "service_host/host_output.h"

namespace quillaro {

// allow REQUEST, deny REQUEST [message], reply REQUEST text…, sessions, quit.
void addServiceCommands(CommandTable& table, QuillaroService& service, HostOutput& output);

// {"alert", "agent", "session", "request"?, "title", "detail"?, "informational", "turnEnded"}
JSONValue alertLine(const Alert& alert);

}  // namespace quillaro
