// The allocator's policy for this process, set before any thread starts.
#pragma once

namespace quillaro::app {

// Freed memory goes back to the system soon after a burst of work, rather
// than staying with the process for the next one.
void returnFreedMemoryPromptly();

// What the heap holds free anywhere in it handed back now, after a burst
// of work (the service's start, a window's use). The thresholds the
// service's start leaves keep blocks of a few MiB in the heap for reuse
// from frame to frame; what was freed between them is given back here, on a
// thread of its own: the call returns at once, but the GUI thread's
// allocations wait while the trim holds the heap. Callable from any thread.
void giveBackFreedMemory();

// From the end of the service's start on, what lies free at the heap's top
// goes back once it passes 1 MiB. A long history's start leaves the heap
// keeping 8 MiB there for its burst's next block; the app's own bursts (a
// page built, its pictures) come one at a time.
void keepLittleFreeAtTop();

}  // namespace quillaro::app
