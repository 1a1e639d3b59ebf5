// Mouse events sent straight to a widget, with fractional positions. `at` is
// in the target's coordinates as they were at `targetOrigin` (its global
// position before any window moved), since a moving window does not move the pointer.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace quillaro::app {

inline void sendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons, QPointF targetOrigin) {
    QMouseEvent event(type, at - (target->mapToGlobal(QPointF()) - targetOrigin), at + targetOrigin,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace quillaro::app
