// The buttons inside a view take the keyboard by Tab alone, never by a
// click: a click runs the button and the keyboard stays where it was, in the
// field the user types in, so the next Space or letter goes on into the
// text rather than pressing the button again. Buttons added to the view
// later follow the same rule.
#pragma once

#include <QObject>

class QWidget;

namespace quillaro::app {

class TabOnlyFocus : public QObject {
public:
    explicit TabOnlyFocus(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
};

}  // namespace quillaro::app
