/*
 * Keeps the flag as a dynamic property on the container alone; a widget finds it by walking up its
 * parents.
 */
#include "app/mascot/quiet_faces.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace quillaro::app {

namespace {
constexpr const char* kProperty = "quillaroQuietFaces";
}

namespace QuietFaces {

void set(QWidget& container, bool quiet) {
    // An unset property reads as false, so clearing a flag that was never set sends nothing.
    if (container.property(kProperty).toBool() == quiet) return;
    container.setProperty(kProperty, quiet);
    for (QWidget* child : container.findChildren<QWidget*>()) {
        QEvent changed(changeEventType());
        // Sent, not posted: the event lives on the stack and is handled before the call returns.
        QCoreApplication::sendEvent(child, &changed);
    }
}

bool isQuiet(const QWidget& widget) {
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        if (w->property(kProperty).toBool()) return true;
    return false;
}

QEvent::Type changeEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace QuietFaces

}  // namespace quillaro::app
