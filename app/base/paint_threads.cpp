/*
 * Caps Qt's global thread pool at one thread for the whole process.
 */
#include "app/base/paint_threads.h"

#include <QThreadPool>

namespace quillaro::app {

void paintWithOneHelperThread() { QThreadPool::globalInstance()->setMaxThreadCount(1); }

}  // namespace quillaro::app
