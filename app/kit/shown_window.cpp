/*
 * Follows a widget outwards through the graphics views that draw it, to find the window on the
 * screen or the pointer's place there.
 */
#include "app/kit/shown_window.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QWidget>

#include "app/kit/scaled_stage.h"

namespace quillaro::app {

namespace {

// The graphics view that draws `window`, if one does.
QGraphicsView* drawnBy(const QWidget& window) {
    const QGraphicsProxyWidget* proxy = window.graphicsProxyWidget();
    const QGraphicsScene* scene = proxy ? proxy->scene() : nullptr;
    return scene && !scene->views().isEmpty() ? scene->views().constFirst() : nullptr;
}

}  // namespace

QWidget* shownWindow(QWidget& widget) {
    // Each turn goes from an embedded window to the window of the view that draws it, so nested
    // views are followed until no view draws the window.
    QWidget* window = widget.window();
    while (QGraphicsView* view = drawnBy(*window)) window = view->window();
    return window;
}

QPointF screenPointer(const QWidget& widget, const QMouseEvent& event) {
    if (const auto* stage = qobject_cast<const ScaledStage*>(drawnBy(*widget.window()))) return stage->pointer();
    return event.globalPosition();
}

}  // namespace quillaro::app
