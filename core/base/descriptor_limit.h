// The number of descriptors this process may hold open: every request an
// agent waits on keeps a connection open, so the programs that serve them
// take all the system lets them.
#pragma once

#include <cstdint>

namespace quillaro {

// Raises the soft limit of open descriptors to the hard one; the soft limit now.
uint64_t raiseDescriptorLimit();

}  // namespace quillaro
