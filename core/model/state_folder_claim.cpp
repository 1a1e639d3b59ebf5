#include "core/model/state_folder_claim.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillaro {

Result<StateFolderClaim> StateFolderClaim::take(const QuillaroPaths& paths) {
    const std::string folder = std::filesystem::absolute(paths.appSupport()).lexically_normal().string();
    char name[64];
    const int length = std::snprintf(name, sizeof name, "quillaro-state-%u-%llx", static_cast<unsigned>(::getuid()),
                                     static_cast<unsigned long long>(fnv1a64(folder)));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace.
    std::memcpy(address.sun_path + 1, name, static_cast<size_t>(length));
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(length));

    ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isOpen()) return systemError("Could not claim Quillaro's data folder " + folder, errno);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        if (errno == EADDRINUSE)
            return Error{"Another Quillaro is already running with the data folder " + folder +
                             ", so this one did not start and changed nothing there.",
                         EADDRINUSE};
        return systemError("Could not claim Quillaro's data folder " + folder, errno);
    }
    return StateFolderClaim(std::move(fd));
}

}  // namespace quillaro
