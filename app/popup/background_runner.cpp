#include "app/popup/background_runner.h"

#include <QPointer>
#include <QThreadPool>

namespace quillaro::app {

void PoolRunner::run(Work work) {
    QPointer<QObject> context(&context_);
    QThreadPool::globalInstance()->start([work = std::move(work), context] {
        Apply apply = work();
        if (apply && context) QMetaObject::invokeMethod(context, std::move(apply), Qt::QueuedConnection);
    });
}

}  // namespace quillaro::app
