#include "hook/agent_watch.h"

#include <poll.h>
#include <unistd.h>

namespace quillaro {

AgentWatch AgentWatch::ofThisProcess() { return AgentWatch(::getppid()); }

bool AgentWatch::stillWaits() const {
    if (::getppid() != parent_) return false;
    // The write end of a pipe whose every reader has gone polls as an error.
    pollfd out{.fd = STDOUT_FILENO, .events = 0, .revents = 0};
    return ::poll(&out, 1, 0) < 1 || !(out.revents & (POLLERR | POLLHUP));
}

}  // namespace quillaro
