// The allocator's policy for this process, set before any thread starts.
#pragma once

namespace quillaro::app {

// Freed memory goes back to the system soon after a burst of work, rather
// than staying with the process for the next one.
void returnFreedMemoryPromptly();

}  // namespace quillaro::app
