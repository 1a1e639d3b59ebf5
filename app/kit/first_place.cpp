/*
 * Moves the window back once if it turns up elsewhere after being shown.
 */
#include "app/kit/first_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <utility>

namespace quillaro::app {

FirstPlace::FirstPlace(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

void FirstPlace::put(QPoint topLeft) {
    place_ = topLeft;
    window_.move(topLeft);
}

bool FirstPlace::eventFilter(QObject* watched, QEvent* event) {
    // Moves before the window shows are ignored. The place is emptied before the correcting move
    // runs, so the event that move causes finds none.
    if (watched == &window_ && event->type() == QEvent::Move && place_ && window_.isVisible()) {
        if (QGuiApplication::mouseButtons() != Qt::NoButton) forget();
        else if (window_.pos() != *place_) window_.move(*std::exchange(place_, std::nullopt));
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillaro::app
