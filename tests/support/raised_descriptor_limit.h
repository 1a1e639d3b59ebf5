// A process started with a soft descriptor limit below its hard one, which
// it then raised for itself, as the programs that serve many agents do:
// what it starts should get the started limit back.
#pragma once

#include <sys/resource.h>

#include "core/base/descriptor_limit.h"

namespace quillaro::testing {

// The soft limit a test plays the user starting it with.
constexpr rlim_t kStartedDescriptorLimit = 300;

// Sets the soft limit to kStartedDescriptorLimit, then raises it to the hard
// one; false when the hard limit leaves no room to raise.
inline bool raiseFromStartedDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max <= kStartedDescriptorLimit) return false;
    const rlimit started{kStartedDescriptorLimit, limit.rlim_max};
    if (::setrlimit(RLIMIT_NOFILE, &started) != 0) return false;
    raiseDescriptorLimit();
    return true;
}

}  // namespace quillaro::testing
