#include "app/panel/retire_widget.h"

#include <QLayout>
#include <QWidget>

void retireWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void retireLayoutItems(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
}
