// The helper's end of the hook channel: one call sends one request to the
// running application and returns its response, or says why there is none
// (the helper then prints its adapter's safe default). Keeps nothing between calls.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/enum_names.h"
#include "core/base/result.h"
#include "core/base/scoped_fd.h"
#include "core/hook/hook_wire.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

class HookClient {
public:
    enum class Failure {
        notRunning,     // nothing reachable, or the request was not written
        noSecret,       // no secret available; send() never gives it (the helper reads the secret first)
        protocolError,  // connected and written, but no valid response came back in time
    };

    struct SendResult {
        std::optional<HookResponse> response;
        Failure failure = Failure::notRunning;  // when there is no response
        std::string reason;                     // why, in a sentence (never holds the secret)

        bool ok() const { return response.has_value(); }
    };

    // Connects (retrying every 5 ms while the listener's queue is full, up to
    // connectTimeout), checks that the listener runs as this user, writes the
    // request line and reads one response line within responseTimeout.
    static SendResult send(const HookRequest& request, const std::string& socketPath, std::string_view secret,
                           double connectTimeout, double responseTimeout);
    // The same at the paths' socket, after checking the socket's private folder.
    static SendResult send(const HookRequest& request, const QuillaroPaths& paths, std::string_view secret,
                           double connectTimeout, double responseTimeout);

    // The paths' socket path when a socket lies there (in a private folder,
    // when it falls back to "/tmp"), so that the service may be listening;
    // why not when there is none. A caller whose request costs work worth
    // doing only where the application may answer asks this first, then
    // connects to the path it gave.
    static Result<std::string> listeningSocket(const QuillaroPaths& paths);

    // send() in two halves, for a caller that prepares its request between
    // them no longer than it must: the connection, checked as above (a
    // failure means notRunning), then the exchange over it. `requestLine` is
    // the request as Wire::encode gives it, made before connecting: written
    // right after the connection, it is there when the service's thread
    // wakes for the connection, which then reads it without waiting again.
    static Result<ScopedFd> connect(const std::string& socketPath, double connectTimeout);
    static Result<ScopedFd> connect(const QuillaroPaths& paths, double connectTimeout);
    // With `stillWanted`, asked every 0.25 s while the answer is awaited,
    // the exchange ends (protocolError) once nobody wants the answer.
    static SendResult send(ScopedFd connection, std::string_view requestLine, double responseTimeout,
                           const std::function<bool()>& stillWanted = nullptr);
};

template <>
struct EnumNames<HookClient::Failure> {
    static constexpr std::array<std::string_view, 3> names{"notRunning", "noSecret", "protocolError"};
};

}  // namespace quillaro
