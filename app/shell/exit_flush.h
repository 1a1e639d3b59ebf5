// ExitFlush: what must reach the disk when the process ends through exit()
// from inside a library instead of by main returning. Qt's X layer ends the
// process that way when the X server goes away (at logout, or when it
// crashes): no quit, no aboutToQuit, and the delayed saves never come.
#pragma once

#include <functional>

namespace quillaro::app::ExitFlush {

// Runs `flush` once, first of what exit() runs, if the process exits before
// disarm(); then ends the process at once with status 1, so that neither
// static destructors nor the threads still running see a half-ended process.
// Qt warns on the GUI thread before it exits for a lost display: when
// `displayLost` then holds, the flush runs there and the process ends, before
// any destructor that exit() runs ahead of it (a library's, made after this
// call) and while every thread still has what it uses.
void arm(std::function<void()> flush, std::function<bool()> displayLost);
// main is returning: its own shutdown saved everything.
void disarm();

}  // namespace quillaro::app::ExitFlush
