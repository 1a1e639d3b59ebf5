/*
 * Sets tooltip and cursor; when disabled it leaves the view untouched, earlier marks included.
 */
#include "app/kit/header_grab.h"

#include <QWidget>

namespace quillaro::app {

void applyHeaderGrab(QWidget& view, bool enabled) {
    if (!enabled) return;
    view.setToolTip(QStringLiteral("Hold here and drag to move this window"));
    view.setCursor(Qt::OpenHandCursor);
}

}  // namespace quillaro::app
