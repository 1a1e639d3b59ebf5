// How Qt's painting uses threads in this process.
#pragma once

namespace quillaro::app {

// Qt splits every fill taller than about a hundred pixel rows over its
// global thread pool and waits for the pieces. At the sizes of our windows
// waking those threads costs more than the fill itself (half of a dashboard
// frame went to wake-ups on an 8-core machine); one helper thread keeps it
// to one wake-up. Our own work runs on `backgroundPool()`, never there.
void paintWithOneHelperThread();

}  // namespace quillaro::app
