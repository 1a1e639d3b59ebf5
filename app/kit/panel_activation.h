// Gives the keyboard to the floating panel that holds a text input. The
// application's floating panels are shown without taking the keyboard and
// refuse it until their `permitsKeyboard` property is set; this step sets it
// and, when the panel is not the active window, raises and activates it. Qt
// asks the window manager with the time of the last event from the X server
// (the user's click), which focus-stealing prevention accepts. A window of
// another kind is left alone.
#pragma once

class QWidget;

namespace quillaro::app {

// Whether the window is one of the application's floating panels.
bool isKeyboardPanel(const QWidget* window);

void activatePanel(QWidget* input);

}  // namespace quillaro::app
