#include "core/model/state_folder_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/base/system_log.h"

namespace quillaro {
namespace {

// Refusals are queued on the claim's socket and never accepted; enough room
// that a crowd of refused starts still meets a listener.
constexpr int kNameBacklog = 64;

Error alreadyRunning(const QuillaroPaths& paths) {
    return Error{"Another Quillaro is already running with the data folder " + paths.appSupport().string() +
                     ", so this one did not start and changed nothing there.",
                 EADDRINUSE};
}

std::pair<sockaddr_un, socklen_t> abstractAddress(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading zero byte puts the name in the abstract namespace.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    return {address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())};
}

// Whether a process of this user listens at the name: one that another user
// bound, or that nobody listens at, stops nothing.
bool ownServiceListens(const sockaddr_un& address, socklen_t size) {
    ScopedFd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!probe.isOpen() || ::connect(probe.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0)
        return false;
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(probe.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// The abstract name, bound and listening; closed when another user's process
// holds it. Fails when a process of this user does.
Result<ScopedFd> claimName(const QuillaroPaths& paths) {
    const auto [address, size] = abstractAddress(StateFolderClaim::abstractName(paths));
    ScopedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.isOpen()) return systemError("Could not claim Quillaro's data folder " + paths.appSupport().string(), errno);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) == 0 && ::listen(fd.get(), kNameBacklog) == 0)
        return fd;
    if (ownServiceListens(address, size)) return alreadyRunning(paths);
    logToSystem("another user's process holds the name of this data folder's claim; the folder's lock alone guards it");
    return ScopedFd();
}

// The lock file, opened and locked. Only this user can make files in the
// folder; a link or anything but a regular file there is not used.
Result<ScopedFd> lockFile(const QuillaroPaths& paths) {
    const std::string file = paths.claimFile().string();
    ScopedFd fd(::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd.isOpen()) return systemError("Could not claim Quillaro's data folder with " + file, errno);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return Error{"Could not claim Quillaro's data folder: " + file + " is not a file of this user.", EPERM};
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return alreadyRunning(paths);
        return systemError("Could not claim Quillaro's data folder with " + file, errno);
    }
    return fd;
}

}  // namespace

std::string StateFolderClaim::abstractName(const QuillaroPaths& paths) {
    char name[64];
    std::snprintf(name, sizeof name, "quillaro-state-%u-%llx", static_cast<unsigned>(::getuid()),
                  static_cast<unsigned long long>(fnv1a64(paths.resolvedAppSupport().string())));
    return name;
}

Result<StateFolderClaim> StateFolderClaim::take(const QuillaroPaths& paths) {
    // The name first: a second service that finds the folder gone leaves without making it again.
    auto name = claimName(paths);
    if (!name) return name.error();
    if (Status made = paths.ensureDirectories(); !made) return made.error();
    auto lock = lockFile(paths);
    if (!lock) return lock.error();
    return StateFolderClaim(std::move(*lock), std::move(*name));
}

bool StateFolderClaim::isHeldAt(const QuillaroPaths& paths) const {
    struct stat held{}, there{};
    return ::fstat(lock_.get(), &held) == 0 && ::lstat(paths.claimFile().c_str(), &there) == 0 &&
           held.st_dev == there.st_dev && held.st_ino == there.st_ino;
}

Status StateFolderClaim::renew(const QuillaroPaths& paths) {
    if (isHeldAt(paths)) return success();
    auto lock = lockFile(paths);
    if (!lock) return lock.error();
    lock_ = std::move(*lock);
    return success();
}

}  // namespace quillaro
