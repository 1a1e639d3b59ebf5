#include "app/kit/hover_tracker.h"

#include <QHoverEvent>
#include <QWidget>
#include <typeinfo>

namespace quillaro::app {

HoverTracker::HoverTracker(QWidget* view, OnMove onMove)
    : QObject(view), view_(view), onMove_(std::move(onMove)), viewIsSubclass_(typeid(*view) != typeid(QWidget)) {
    // Hover events reach a view and all its ancestors that ask for them,
    // without mouse tracking and without the window being active.
    view->setAttribute(Qt::WA_Hover);
    view->installEventFilter(this);
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event) {
    // A view destroyed under the pointer hears a last leave from QWidget's
    // destructor, when its own members are gone (its dynamic type is plain
    // QWidget again by then): nothing of it may run.
    if (viewIsSubclass_ && typeid(*view_) == typeid(QWidget)) return false;
    if (watched == view_ && onMove_) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            onMove_(static_cast<QHoverEvent*>(event)->position());
            break;
        case QEvent::HoverLeave:
            onMove_(std::nullopt);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

HoverTracker* onHoverAlways(QWidget* view, std::function<void(bool)> action) {
    return new HoverTracker(view, [action = std::move(action)](std::optional<QPointF> point) {
        action(point.has_value());
    });
}

}  // namespace quillaro::app
