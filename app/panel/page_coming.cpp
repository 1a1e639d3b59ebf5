#include "app/panel/page_coming.h"

#include <QCoreApplication>
#include <QWidget>

namespace quillaro::app {

QEvent::Type PageComing::type() {
    static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return registered;
}

void announcePage(QWidget& from, const Route& route) {
    PageComing event(route);
    for (QWidget* parent = from.parentWidget(); parent; parent = parent->parentWidget()) {
        // A widget that does not know the event leaves it as it is: only the taker accepts it.
        event.ignore();
        QCoreApplication::sendEvent(parent, &event);
        if (event.isAccepted()) return;
    }
}

}  // namespace quillaro::app
