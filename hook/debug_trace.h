// The helper's debug trace: while the marker "debug-hooks" exists in the
// state folder, every run appends a line to "hook-debug.jsonl" beside it.
// Both stay in the private state folder, also when the socket lives under
// /tmp. A line holds the time, the agent, the event and either the payload as
// it is sent (trimmed) or why the agent got its safe default instead —
// never the request line or the secret.
#pragma once

#include <string_view>

#include "core/base/clock.h"
#include "core/json/json_value.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

bool debugTraceEnabled(const QuillaroPaths& paths);

// Appends one line in one write. Every failure is ignored: tracing never
// changes what the agent gets. The trace is created 0600 and refused unless
// it is a regular file of this user (a link is never followed).
void appendDebugTrace(const QuillaroPaths& paths, std::string_view agent, std::string_view event,
                      const JSONValue& payload, Date now);
// The same with "fallback": the reason in place of the payload.
void appendFallbackTrace(const QuillaroPaths& paths, std::string_view agent, std::string_view event,
                         std::string_view reason, Date now);

}  // namespace quillaro
