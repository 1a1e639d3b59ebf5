// X11ProcessWindows: the windows one process shows on the screen (a
// notification server's notifications), found among the top-level windows
// by the process id they carry (_NET_WM_PID) or, for one that carries none,
// by the name of its class being the program's; a window manager's frame
// counts by the window it holds. Docks and desktops are not counted: a
// server's panel is not one of its notifications. It tells each time a
// window shows, and each time one of the process's moves, changes size or
// goes: it hears of the screen's windows on a connection of its own, as Qt
// reads every change of the root window's children on its own connection as
// a change of the screens.
#pragma once

#include <QObject>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;

namespace quillaro::app {

class X11ProcessWindows : public QObject {
    Q_OBJECT
public:
    // On the display this program shows on; without one no window is ever found.
    X11ProcessWindows();
    ~X11ProcessWindows() override;

    // Follows process `pid` (0: none), running the program named `program`.
    void follow(int pid, const QString& program);
    // Where the process's windows show now, in Qt's global coordinates.
    std::vector<QRectF> shown() const;

signals:
    // A window showed, or one of the process's moved, changed size or went.
    void changed();

private:
    // For each window, whether it is the process's, by what it says of
    // itself; none for one that says nothing.
    std::vector<std::optional<bool>> areTheProcesss(const std::vector<uint32_t>& windows) const;
    uint32_t atom(const char* name) const;
    // Reads what the display sent since the last time.
    void readEvents();

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint32_t pidAtom_ = 0, typeAtom_ = 0, dockAtom_ = 0, desktopAtom_ = 0;
    int pid_ = 0;
    QString program_;
    mutable std::set<uint32_t> found_;  // the process's windows when last looked for
    QSocketNotifier* events_ = nullptr;
    QTimer tell_;  // one word for the events of one pass
};

}  // namespace quillaro::app
