/*
 * Carries one hook request over a Unix socket to the service and brings back its one-line
 * response. The request is encoded first, then connect() opens the socket and checks who serves
 * it, and send() writes the line and waits for the answer. Failures come back as values with a
 * reason: notRunning for those up to the end of the writing, protocolError for those while
 * awaiting or reading the answer.
 */
#include "core/hook/hook_client.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base/clock.h"

namespace quillaro {
namespace {

using Failure = HookClient::Failure;

HookClient::SendResult failed(Failure failure, std::string reason) {
    return {std::nullopt, failure, std::move(reason)};
}

// Takes the error number as an argument because callers save errno before building `what`, which
// could change it.
std::string because(const std::string& what, int errnum) { return what + ": " + std::strerror(errnum) + "."; }

// Encodes the request first, so that it follows the connection at once.
template <typename Connect>
HookClient::SendResult connectAndSend(const HookRequest& request, std::string_view secret, double responseTimeout,
                                      Connect connect) {
    const std::string line = Wire::encode(request, secret);
    auto connection = connect();
    if (!connection.ok()) return failed(Failure::notRunning, connection.error().message);
    return HookClient::send(std::move(*connection), line, responseTimeout);
}

}  // namespace

// Looks at the path without connecting. lstat does not follow links, so a symbolic link is refused
// even when it leads to a socket.
Result<std::string> HookClient::listeningSocket(const QuillaroPaths& paths) {
    std::string socketPath = paths.socketPath();
    if (Status folder = QuillaroPaths::checkSocketFolder(socketPath); !folder.ok()) return folder.error();
    struct stat st{};
    if (::lstat(socketPath.c_str(), &st) != 0) {
        int error = errno;
        return Error{because("Quillaro is not answering at " + socketPath, error), error};
    }
    if (!S_ISSOCK(st.st_mode)) return Error{"Quillaro is not answering at " + socketPath + ": it is not a socket.", ENOTSOCK};
    return socketPath;
}

Result<ScopedFd> HookClient::connect(const std::string& socketPath, double connectTimeout) {
    auto address = Wire::makeAddress(socketPath);
    // A Unix socket address has a small fixed room for the path, so a deeply nested folder can
    // fail here before any socket is made.
    if (!address) return Error{"The socket path " + socketPath + " does not fit a socket address."};
    // Non-blocking while connecting, so a full listen queue is retried instead of waited on.
    ScopedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) {
        int error = errno;
        return Error{because("Could not make a socket", error), error};
    }

    const double deadline = monotonicSeconds() + connectTimeout;
    // A signal just repeats the call. EAGAIN means the listener's queue is full and is retried
    // every 5 ms until the deadline, so a time-out of 0.1 s allows about 20 pauses. Other errors,
    // such as a missing or refusing socket, fail at once.
    while (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN && monotonicSeconds() < deadline) {
            ::usleep(5000);
            continue;
        }
        return Error{because("Quillaro is not answering at " + socketPath, error), error};
    }
    // Another user's listener at our path must never see the secret.
    auto owner = Wire::peerUserId(socket.get());
    // An owner that cannot be found out is treated like a foreign one. This has to stay ahead of
    // any write, as the request line carries the secret.
    if (!owner || *owner != ::geteuid())
        return Error{"The socket " + socketPath + " is not served by this user, so nothing was sent."};
    // Only the non-blocking flag is cleared, so the writing and reading that follow may block.
    int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int error = errno;
        return Error{because("Could not set up the socket", error), error};
    }
    return socket;
}

Result<ScopedFd> HookClient::connect(const QuillaroPaths& paths, double connectTimeout) {
    const std::string socketPath = paths.socketPath();
    // The overload for a bare path does not check the folder, so its callers go without that test.
    if (Status folder = QuillaroPaths::checkSocketFolder(socketPath); !folder.ok()) return folder.error();
    return connect(socketPath, connectTimeout);
}

// Owns the connection and closes it on return, so each connection serves a single request.
HookClient::SendResult HookClient::send(ScopedFd connection, std::string_view requestLine, double responseTimeout,
                                        const std::function<bool()>& stillWanted) {
    if (!Wire::writeAll(connection.get(), requestLine))
        return failed(Failure::notRunning, because("Could not send the request", errno));

    // Waited for asleep: the service's thread, woken on this processor by
    // the connect, takes it as this one waits, and the answer wakes this one.
    auto line = Wire::readLine(connection.get(), responseTimeout, {}, stillWanted);
    // Asked again because an empty line alone does not tell a caller that lost interest from a
    // time-out; the failure is the same and only the reason differs.
    if (!line && stillWanted && !stillWanted())
        return failed(Failure::protocolError, "The agent stopped waiting for the answer.");
    if (!line) return failed(Failure::protocolError, "Quillaro gave no answer in time.");
    auto response = Wire::decodeResponse(*line);
    if (!response) return failed(Failure::protocolError, "Quillaro's answer could not be read.");
    // With a response present the failure value is just a filler, so look at the response first.
    return {std::move(response), Failure::notRunning, {}};
}

HookClient::SendResult HookClient::send(const HookRequest& request, const std::string& socketPath,
                                        std::string_view secret, double connectTimeout, double responseTimeout) {
    // The lambda picks the overload for a bare path; the version below goes through the one that
    // also checks the folder.
    return connectAndSend(request, secret, responseTimeout, [&] { return connect(socketPath, connectTimeout); });
}

HookClient::SendResult HookClient::send(const HookRequest& request, const QuillaroPaths& paths,
                                        std::string_view secret, double connectTimeout, double responseTimeout) {
    return connectAndSend(request, secret, responseTimeout, [&] { return connect(paths, connectTimeout); });
}

}  // namespace quillaro
