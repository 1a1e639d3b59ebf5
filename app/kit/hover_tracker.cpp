#include "app/kit/hover_tracker.h"

#include <QHoverEvent>
#include <QWidget>

HoverTracker::HoverTracker(QWidget* view, OnMove onMove) : QObject(view), view_(view), onMove_(std::move(onMove)) {
    // Hover events reach a view and all its ancestors that ask for them,
    // without mouse tracking and without the window being active.
    view->setAttribute(Qt::WA_Hover);
    view->installEventFilter(this);
}

bool HoverTracker::eventFilter(QObject* watched, QEvent* event) {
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
