/*
 * Finds the top-level window of a text input and, if its class declares the keyboard property,
 * permits it the keyboard and brings it forward.
 */
#include "app/kit/panel_activation.h"

#include <QVariant>
#include <QWidget>

namespace quillaro::app {

namespace {
constexpr const char* kPermitsKeyboard = "permitsKeyboard";
}

bool isKeyboardPanel(const QWidget* window) {
    // The meta-object lists declared properties only, so one set dynamically does not count.
    return window && window->metaObject()->indexOfProperty(kPermitsKeyboard) >= 0;
}

void activatePanel(QWidget* input) {
    QWidget* window = input ? input->window() : nullptr;
    if (!isKeyboardPanel(window)) return;
    window->setProperty(kPermitsKeyboard, true);
    if (window->isActiveWindow()) return;
    window->raise();
    window->activateWindow();
}

}  // namespace quillaro::app
