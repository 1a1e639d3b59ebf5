#include "core/base/private_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quillaro {

Result<ScopedFd> listenPrivately(const sockaddr_un& address, const std::string& path, int backlog, struct stat* made) {
    ScopedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.get() < 0) return systemError("Could not make the socket " + path, errno);
    // Linux gives the file the socket's own mode, less the umask.
    if (::fchmod(listener.get(), 0600) != 0) return systemError("Could not make the socket " + path + " private", errno);
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return systemError("Could not create the socket " + path, errno);
    // An umask that takes the owner's bits away too leaves them to be given back.
    ::chmod(path.c_str(), 0600);
    struct stat status{};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || (status.st_mode & 0777) != 0600) {
        ::unlink(path.c_str());
        return Error{"The socket " + path + " could not be made private.", EPERM};
    }
    if (::listen(listener.get(), backlog) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        return systemError("Could not listen on the socket " + path, error);
    }
    if (made) *made = status;
    return listener;
}

}  // namespace quillaro
