// Quiet faces: a flag a container sets for everything inside it, so that the
// animated faces there hold still (the panel and the alert chip show many).
// A widget is quiet when it or any ancestor has the flag set.
#pragma once

#include <QEvent>

class QWidget;

namespace quillaro::app {

namespace QuietFaces {

// Sets or clears the flag on `container` and tells every widget inside it
// with an event of changeEventType().
void set(QWidget& container, bool quiet);

// False where no container has set the flag.
bool isQuiet(const QWidget& widget);

// The event type sent to the descendants of a container whose flag changed.
// A face also rechecks on QEvent::ParentChange.
QEvent::Type changeEventType();

}  // namespace QuietFaces

}  // namespace quillaro::app
