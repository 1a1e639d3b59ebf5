// FirstPlace: keeps a window where the app put it as the window manager first
// shows it. i3 floats a new window a title bar lower than asked, then takes
// the bar away; asked again once the window shows, it goes where it was put.
// A move made while a mouse button is held is the user's: the place is then
// forgotten, as it is once kept.
#pragma once

#include <QObject>
#include <QPoint>

#include <optional>

class QWidget;

namespace quillaro::app {

class FirstPlace : public QObject {
public:
    // Watches `window`, whose child it becomes.
    explicit FirstPlace(QWidget& window);

    // Moves the window's top left corner there, and keeps it there as it first shows.
    void put(QPoint topLeft);
    void forget() { place_.reset(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    std::optional<QPoint> place_;
};

}  // namespace quillaro::app
