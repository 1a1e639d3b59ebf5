/*
 * Hides widgets at once and leaves their deletion to the event loop.
 */
#include "app/panel/retire_widget.h"

#include <QLayout>
#include <QWidget>

namespace quillaro::app {

void retireWidget(QWidget* widget) {
    if (!widget) return;
    retireInPlace(widget);
    widget->setParent(nullptr);
}

void retireInPlace(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

void retireLayoutItems(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        // A spacer item has no widget, which the null check above absorbs; takeAt has handed over
        // the item itself.
        retireWidget(item->widget());
        delete item;
    }
}

}  // namespace quillaro::app
