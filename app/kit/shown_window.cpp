#include "app/kit/shown_window.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QWidget>

namespace quillaro::app {

QWidget* shownWindow(QWidget& widget) {
    QWidget* window = widget.window();
    while (QGraphicsProxyWidget* proxy = window->graphicsProxyWidget()) {
        const QGraphicsScene* scene = proxy->scene();
        if (!scene || scene->views().isEmpty()) break;
        window = scene->views().constFirst()->window();
    }
    return window;
}

}  // namespace quillaro::app
