// The allocator's policy for this process, set before any thread starts.
#pragma once

namespace quillaro::app {

// Freed memory goes back to the system soon after a burst of work, rather
// than staying with the process for the next one.
void returnFreedMemoryPromptly();

// What the heap holds free anywhere in it handed back now, after a burst
// of work (the service's start, a window's use). The thresholds the
// service's start leaves keep blocks of a few MiB in the heap for reuse
// from frame to frame; what was freed between them is given back here.
void giveBackFreedMemory();

}  // namespace quillaro::app
