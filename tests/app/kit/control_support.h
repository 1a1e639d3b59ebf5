// Putting the kit's controls into their states for a picture: the pointer
// over them, the mouse button held on them, all on a clock the test moves.
#pragma once

#include <QCoreApplication>
#include <QHoverEvent>
#include <QTest>
#include <QWidget>

#include "core/base/clock.h"

namespace quillaro::app {

inline void hoverOver(QWidget* widget) {
    QHoverEvent enter(QEvent::HoverEnter, QPointF(2, 2), QPointF(2, 2), QPointF(-1, -1));
    QCoreApplication::sendEvent(widget, &enter);
}

inline void hoverAway(QWidget* widget) {
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &leave);
}

// Moves the clock well past every fade and spring of the kit.
inline void settle(quillaro::ManualClock& clock) { clock.advance(2); }

}  // namespace quillaro::app
