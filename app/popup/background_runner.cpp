/*
 * Runs the work on the shared pool and, if it returns a step, queues that step to the thread
 * context_ belongs to.
 */
#include "app/popup/background_runner.h"

#include <QPointer>

#include "app/base/background.h"

namespace quillaro::app {

void PoolRunner::run(Work work) {
    QPointer<QObject> context(&context_);
    backgroundPool().start([work = std::move(work), context] {
        Apply apply = work();
        if (apply && context) QMetaObject::invokeMethod(context, std::move(apply), Qt::QueuedConnection);
    });
}

}  // namespace quillaro::app
