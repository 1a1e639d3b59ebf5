// The application's end of the hook channel: a local stream socket on which
// every hook call arrives as one connection. Its threads take turns: one
// leads, waiting on the socket and reading connections of this user's
// processes until each has shown the shared secret, never waiting on any one
// of them; the others are idle followers. A leader with a connection to
// serve passes the lead to an idle follower and serves the connection itself,
// so a call wakes one thread of ours, not a listener and then a worker. With
// no follower idle it keeps reading, and a connection that has shown the
// secret gets a new thread. So a call costs no thread start, a silent
// connection holds up no other, and a handler that blocks for as long as the
// user takes to decide never holds up another call.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/base/scoped_fd.h"
#include "core/hook/hook_wire.h"
#include "core/model/quillaro_paths.h"

namespace quillaro {

// One accepted connection, handed to the handler so that a held request can
// notice that the helper has hung up, and a call can be answered before the
// handler's remaining work. Valid until the handler returns.
struct ClientProbe {
    int fd = -1;
    // Set by answer(); the server then writes nothing more.
    mutable bool answered = false;

    // True once the peer has closed or reset its end; never blocks and consumes nothing.
    bool isDisconnected() const;
    // Writes the answer now, so that the helper goes on while the handler
    // finishes; what the handler then returns is not sent. Once per call.
    void answer(const HookResponse& response) const;
};

class HookServer {
public:
    // Called concurrently on worker threads.
    using Handler = std::function<HookResponse(const HookRequest&, const ClientProbe&)>;

    struct Options {
        // How long a connection has to deliver its request line.
        double requestTimeout = 10.0;
        // How long writing the answer may stall on a peer that does not read it.
        double answerTimeout = 10.0;
        // Connections that have not yet shown the secret; when one more comes,
        // the one heard from least recently is closed to make room, so silent
        // peers can neither pile up descriptors nor keep a new caller out.
        size_t maxUnverifiedConnections = 128;
        // How long after the state folder changes the server looks at it
        // again, so that a folder moved aside and put back, or replaced, is
        // taken as it lands.
        double remakeDelay = 0.5;
        // While the folder, its secret or the socket cannot be made again
        // (a file in the way, a full disk), how often the server tries.
        double remakeRetry = 1.0;
        // Descriptors the server leaves to the rest of the process (the
        // windows' shared memory, fonts, the bus, files): a connection that
        // would take one of the last is closed at once, and its helper gives
        // the agent's own answer rather than wait on a process that cannot
        // serve it.
        size_t descriptorsLeftToOthers = 32;
    };

    HookServer(QuillaroPaths paths, std::string secret, Handler handler, Options options);
    HookServer(QuillaroPaths paths, std::string secret, Handler handler)
        : HookServer(std::move(paths), std::move(secret), std::move(handler), Options()) {}
    // Stops, then waits briefly for the workers (see waitUntilIdle).
    ~HookServer();
    HookServer(const HookServer&) = delete;
    HookServer& operator=(const HookServer&) = delete;

    // Listens at the paths' socket. Fails, listening nowhere, when the socket's
    // private folder cannot be used, another instance answers at the socket, or
    // the socket cannot be made. Does nothing while running.
    //
    // While it runs, the server watches the state folder: when the folder, its
    // secret file or the socket is deleted or the folder is replaced, it makes
    // the folders again, writes its secret back and listens at a new socket
    // (unless another instance answers there by then), shortly after the last
    // change so that a folder put back in place is taken as it is. What
    // cannot be made again is tried again on a timer until the socket
    // listens and the secret is back.
    Status start();
    // Stops accepting, removes the socket file (when it is still this
    // server's) and closes connections still waiting for their request; idle
    // threads end. Handlers already running finish on their own.
    void stop();
    bool isRunning() const;
    // Called on the leading thread once the server has made its state
    // folder, secret file and socket again after they went, and listens
    // there. Set before start().
    std::function<void()> onFolderRemade;
    // Called on the leading thread with the reason when they went and the
    // first try to make them again failed; once until they are back. Hooks
    // fall to the agents' own prompts meanwhile. Set before start().
    std::function<void(const std::string&)> onFolderRemakeFailed;
    const std::string& socketPath() const { return socketPath_; }

    // Waits until no connection is being served (and, once stopped, no
    // worker is left) or `timeoutSeconds` pass; whether that came.
    bool waitUntilIdle(double timeoutSeconds) const;

private:
    struct Workers;    // shared with the threads, which may outlive the server
    struct Accepted;   // a connection to serve, with what was read of it
    struct Listening;  // the socket and the connections before their secret: the leader's

    // The socket, bound and listening; records its file's identity.
    Result<ScopedFd> openListener();
    // Whether the file at the socket's path is the socket this server bound.
    bool ownsSocketFile() const;
    // What a look at the state folder found.
    struct Remake {
        enum class Kind { intact, remade, failed } kind = Kind::intact;
        std::string reason;  // why it failed
    };
    // Makes again what went missing of the state folder, the secret and the
    // socket. `listener` is replaced by a new socket.
    Remake remakeFolder(ScopedFd& listener);
    // Looks at the folder when due, and tells the owner what came of it.
    void checkFolder(Listening& listening);

    // Leads until there is a connection to serve, once the lead has gone to
    // an idle follower; absent once the server stops.
    std::optional<Accepted> lead();
    // Accepts what waits on the socket; a connection to serve when the lead was passed on for it.
    std::optional<Accepted> acceptWaiting(Listening& listening);
    // A connection that has shown the secret: to serve here when an idle
    // follower takes the lead, otherwise served on a new thread (absent then).
    std::optional<Accepted> serveOrHandOff(Accepted connection);
    // A thread of the pool: leads first when it has no connection.
    static void work(HookServer* server, const std::shared_ptr<Workers>& workers, std::optional<Accepted> first);
    static void serve(Workers& workers, Accepted connection);
    // Closes a connection that has not shown the secret.
    void drop(Listening& listening, int fd);
    // Once no thread leads: closes the connections still before their secret, and the socket.
    void stopListening();

    QuillaroPaths paths_;
    std::string socketPath_;
    std::shared_ptr<Workers> workers_;
    mutable std::mutex lock_;  // guards start() and stop()
    // The socket file's device and inode; written by start() and the
    // leader only while the other does not run.
    dev_t socketDevice_ = 0;
    ino_t socketInode_ = 0;
    ScopedFd wake_;  // an event descriptor that ends the leader's wait
    bool running_ = false;
    // Made by start(), used by the leader only, let go by stop() once no thread leads.
    std::unique_ptr<Listening> listening_;
};

}  // namespace quillaro
