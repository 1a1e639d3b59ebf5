/*
 * Blocks the caller until the pool thread has run `draw`, so capturing locals by reference holds.
 */
#include "app/look/draw_on_pool.h"

#include <QSemaphore>
#include <QThreadPool>

namespace quillaro::app {

void drawOnPool(const std::function<void()>& draw) {
    QSemaphore drawn;
    QThreadPool::globalInstance()->start([&] {
        draw();
        drawn.release();
    });
    drawn.acquire();
}

}  // namespace quillaro::app
