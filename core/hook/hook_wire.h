// The hook channel's messages and framing. For every hook call the helper
// opens one connection, writes one request line and reads one response line;
// both ends link this code, so they always agree on the format.
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/scoped_fd.h"
#include "core/gating/agent_environment.h"
#include "core/hook/payload.h"
#include "core/json/json_value.h"
#include "core/model/hook_output.h"

namespace quillaro {

// One hook call as it travels from the helper to the application.
struct HookRequest {
    std::string agent;  // the helper's --agent, e.g. "claude"
    std::string event;  // the helper's --event, e.g. "PreToolUse"
    SharedPayload payload = emptyPayload();  // the hook's JSON object, always an object, never null
    int32_t pid = 0;    // the helper's own process id
    std::optional<std::string> host = std::nullopt;  // the application hosting the agent
    std::optional<int32_t> agentPid = std::nullopt;
    bool noHold = false;  // a run nobody watches: never hold it for a reply
    // The agent's variables that decide what its commands run (PATH, git's
    // configuration); empty from a helper that passed none.
    AgentEnvironment environment = {};

    // Payloads compare by their values.
    bool operator==(const HookRequest& other) const;
};

// The answer to one hook call: what the helper prints and its exit code.
struct HookResponse {
    HookOutput output;

    bool operator==(const HookResponse&) const = default;
};

// A request line as the server reads it: the secret it carried and the request.
struct DecodedRequest {
    std::string secret;
    HookRequest request;
};

// Stateless helpers shared by both ends of the channel.
namespace Wire {

// The longest line either end accepts, and the longest socket path.
inline constexpr size_t kMaxLineBytes = 16 * 1024 * 1024;
inline constexpr size_t kMaxSocketPathBytes = 103;

// The socket address of a path, or absent when the path is empty, holds a NUL
// or is longer than kMaxSocketPathBytes. Pass sizeof(sockaddr_un) as its length.
std::optional<sockaddr_un> makeAddress(std::string_view socketPath);

// The request line with the secret, line feed included. Text that is not
// UTF-8 is repaired (U+FFFD), so encoding never fails.
std::string encode(const HookRequest& request, std::string_view secret);
// The bytes every request line with this secret begins with, secret
// included: the server checks them before it takes in the rest.
std::string requestPrefix(std::string_view secret);
// One request line, with or without its line feed; absent when it is not a
// JSON object with "v" 1 and text "secret", "agent" and "event".
std::optional<DecodedRequest> decode(std::string_view line);

std::string encode(const HookResponse& response);
// Absent when the line is not a JSON object with "v" 1.
std::optional<HookResponse> decodeResponse(std::string_view line);

// The next line from a connected socket without its line feed, continuing
// `start` (the line's first bytes, read already without a line feed). Absent
// on time-out, error, an end of stream with nothing read, or a line that has
// grown past kMaxLineBytes. Bytes after the first line feed are dropped.
// With `stillWanted`, asked every 0.25 s while nothing arrives, the wait
// also ends (absent) once it says the line is no longer wanted.
std::optional<std::string> readLine(int fd, double timeoutSeconds, std::string start = {},
                                    const std::function<bool()>& stillWanted = nullptr);

// Waits up to `seconds` for the socket to become readable without going to
// sleep, giving way to any other thread that wants the processor; whether
// it became readable. For a wait known to be short: a processor left idle
// meanwhile sleeps, and waking it again costs more than the wait itself.
bool waitAwake(int fd, double seconds);

// Writes every byte to a socket (never raising SIGPIPE); false on an error.
bool writeAll(int fd, std::string_view bytes);

// The effective user id of the process at the other end of a connected
// local socket, as the kernel recorded it; absent when it cannot be asked.
std::optional<uid_t> peerUserId(int fd);

}  // namespace Wire
}  // namespace quillaro
