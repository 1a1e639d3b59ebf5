// The number of descriptors this process may hold open: every request an
// agent waits on keeps a connection open, so the programs that serve them
// take all the system lets them.
#pragma once

#include <cstddef>

namespace quillaro {

// Raises the soft limit of open descriptors to the hard one.
void raiseDescriptorLimit();
// The soft limit now (it may be changed from outside the process); the
// largest size_t when there is none.
size_t descriptorLimit();

}  // namespace quillaro
