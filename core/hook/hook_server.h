// The application's end of the hook channel: a local stream socket on which
// every hook call arrives as one connection. One thread accepts; each
// connection is served on a thread of its own, admitted only for a peer of
// this user that shows the shared secret, and answered by one handler that
// may block for as long as the user takes to decide.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/base/result.h"
#include "core/hook/hook_wire.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

// One accepted connection, handed to the handler so that a held request can
// notice that the helper has hung up. Valid until the handler returns.
struct ClientProbe {
    int fd = -1;

    // True once the peer has closed or reset its end; never blocks and consumes nothing.
    bool isDisconnected() const;
};

class HookServer {
public:
    // Called concurrently on connection threads.
    using Handler = std::function<HookResponse(const HookRequest&, const ClientProbe&)>;

    struct Options {
        // How long a connection has to deliver its request line.
        double requestTimeout = 10.0;
        // Connections that have not yet shown the secret; while this many wait,
        // no new connection is accepted (it waits in the listen queue), so a
        // peer cannot pile up threads and buffers.
        size_t maxUnverifiedConnections = 128;
    };

    HookServer(QuillaroPaths paths, std::string secret, Handler handler, Options options);
    HookServer(QuillaroPaths paths, std::string secret, Handler handler)
        : HookServer(std::move(paths), std::move(secret), std::move(handler), Options()) {}
    // Stops, then waits briefly for connection threads (see waitUntilIdle).
    ~HookServer();
    HookServer(const HookServer&) = delete;
    HookServer& operator=(const HookServer&) = delete;

    // Listens at the paths' socket. Fails, listening nowhere, when the socket's
    // private folder cannot be used, another instance answers at the socket, or
    // the socket cannot be made. Does nothing while running.
    Status start();
    // Stops accepting, removes the socket file and closes connections still
    // waiting for their request. Handlers already running finish on their own.
    void stop();
    bool isRunning() const;
    const std::string& socketPath() const { return socketPath_; }

    // Waits until no connection thread is left or `timeoutSeconds` pass;
    // whether none is left.
    bool waitUntilIdle(double timeoutSeconds) const;

private:
    struct Connections;  // shared with the connection threads, which may outlive the server

    void acceptLoop(int listener);
    static void serve(const std::shared_ptr<Connections>& connections, int fd);

    QuillaroPaths paths_;
    std::string socketPath_;
    std::shared_ptr<Connections> connections_;
    mutable std::mutex lock_;  // guards start() and stop()
    int listener_ = -1;
    bool running_ = false;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
};

// Compares two secrets in time that does not depend on where they differ.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace quillaro
