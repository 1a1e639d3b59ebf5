// A listening Unix socket that only its owner can connect to from the moment
// its file exists, made without touching the process's umask: the umask is
// the whole process's, and another thread's file made meanwhile would come
// out private.
#pragma once

#include <sys/stat.h>
#include <sys/un.h>

#include <string>

#include "core/base/result.h"
#include "core/base/scoped_fd.h"

namespace quillaro {

// Binds a new non-blocking socket at `address`, whose path is `path` (a
// file of mode 0600, checked), and listens with `backlog`. An Error keeps the failing call's errno as
// its code (EADDRINUSE: a file is at the path); `made`, when given,
// receives the socket file's status.
Result<ScopedFd> listenPrivately(const sockaddr_un& address, const std::string& path, int backlog,
                                 struct stat* made = nullptr);

}  // namespace quillaro
