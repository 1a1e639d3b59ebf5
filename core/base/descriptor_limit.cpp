/*
 * Raises the soft descriptor limit and remembers the earlier one, so that a forked child can put
 * it back before its exec.
 */
#include "core/base/descriptor_limit.h"

#include <sys/resource.h>

#include <limits>

namespace quillaro {
namespace {

// Written once, before any thread starts; read by children after a fork.
rlimit started{};
bool raised = false;

}  // namespace

void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    started = limit;
    limit.rlim_cur = limit.rlim_max;
    // Stays false when the raise fails or was not needed, and restoring then changes nothing.
    raised = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

void restoreStartedDescriptorLimit() {
    if (raised) (void)::setrlimit(RLIMIT_NOFILE, &started);
}

size_t descriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<size_t>::max();
    return size_t(limit.rlim_cur);
}

}  // namespace quillaro
