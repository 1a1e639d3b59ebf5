// The number of descriptors this process may hold open: every request an
// agent waits on keeps a connection open, so the programs that serve them
// take all the system lets them. The programs they start get the limit the
// user gave, as they would from the user's shell.
#pragma once

#include <cstddef>

namespace quillaro {

// Raises the soft limit of open descriptors to the hard one, keeping the
// limit as it was; call before any thread starts.
void raiseDescriptorLimit();
// Sets the limit as it was before the raise again: for a child between its
// fork and its exec (only a system call, safe there).
void restoreStartedDescriptorLimit();
// The soft limit now (it may be changed from outside the process); the
// largest size_t when there is none.
size_t descriptorLimit();

}  // namespace quillaro
