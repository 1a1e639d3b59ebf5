// What the app asks of the window manager for its floating windows: how they
// float, when they take the keyboard, and handing the keyboard back to the
// program that had it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class QRegion;
class QWidget;

namespace quillaro::app {

class WindowSystem {
public:
    // Another program's window, remembered to give the keyboard back to it.
    using WindowId = uint32_t;

    virtual ~WindowSystem() = default;

    // Whether a floating window has a button in the task bar. A session
    // window does, on its own desktop, like any window the user switches to;
    // the popup, the chip, the glow and the preview float over every desktop
    // and stay out of the task bar and the pager.
    enum class Listing { hidden, taskbar };

    // A frameless window above normal ones, shown without taking the
    // keyboard, listed as asked. Call before the first show.
    virtual void makeFloating(QWidget& window, Listing listing) = 0;
    // Whether the window may take the keyboard (a click or activate()).
    virtual void setAcceptsKeyboard(QWidget& window, bool accepts) = 0;
    // Clicks go through the window to whatever lies below.
    virtual void setIgnoresMouse(QWidget& window, bool ignores) = 0;
    // The window's outer `margin` (logical pixels) holds only the shadow it
    // draws around its card: clicks there go through to whatever lies below,
    // and the window manager is told the card's extents within the window.
    // Set again when the window's size changes; a window that ignores the
    // mouse keeps ignoring it. 0: the whole window is the card.
    virtual void setShadowMargin(QWidget& window, int margin) = 0;
    // Gives the window the keyboard, with the time of the user's last input
    // so that the window manager's focus-stealing rules let it through.
    virtual void activate(QWidget& window) = 0;
    // The window of another program that has the keyboard now, if any.
    virtual std::optional<WindowId> activeWindow() const = 0;
    // Gives the keyboard to that window (of another program) when it still exists.
    virtual void activate(WindowId window) = 0;
    // A top-level window of one of these processes, if any shows.
    virtual std::optional<WindowId> windowOf(const std::vector<int>& processIds) const = 0;
    // Whether a compositor draws translucent windows; without one they are
    // shaped with hard edges instead.
    virtual bool isComposited() const = 0;
    // Cuts the shown window to `region` (its own logical pixels; empty: not
    // cut), and the window manager's frames cut to its shape with it, in step
    // with the picture drawn next rather than a moment later.
    virtual void setShape(QWidget& window, const QRegion& region) = 0;
    // The shown window is about to be hidden. The window manager takes its
    // frame away a moment after the window, and meanwhile the display shows
    // the frame's own background, black, where the window was: its cut
    // without a compositor, the whole window under one. So the window and
    // its frames are cut to nothing first (a window manager that catches up
    // with an earlier cut of the window then cuts its frame to nothing too)...
    virtual void aboutToHide(QWidget& window) = 0;
    // ... and the hidden window, about to show again, gets its cut back.
    virtual void aboutToShow(QWidget& window) = 0;
    // Clicks within `band` (the window's own logical pixels; empty: none) are
    // the window's even where it is cut away, painting nothing there: as they
    // are under a compositor, where the whole window takes its clicks, they
    // reach the window, not what lies below it.
    virtual void setInputBand(QWidget& window, const QRegion& band) = 0;
    // Every key press goes to the window until released, even one that
    // another program grabbed for itself (so a shortcut being recorded can be
    // any combination). False when refused: the window isn't shown, or
    // another program holds the whole keyboard.
    virtual bool grabKeyboard(QWidget& window) = 0;
    virtual void releaseKeyboard() = 0;
    // Whether the display sends the window its keys now: the keyboard focus
    // is on the window itself and it takes input. Qt may count a window as
    // active a moment before the display does, and a window that lets the
    // mouse through (setIgnoresMouse) takes no keys from the display either.
    virtual bool receivesKeys(const QWidget& window) const = 0;
    // Calls `destroyed` (later, on the GUI thread) each time another program
    // destroys the window's native window while the app still has it: the
    // window shows nothing from then on until it is made anew.
    virtual void onDestroyedElsewhere(QWidget& window, std::function<void()> destroyed) = 0;
    // Calls `replaced` (later, on the GUI thread, while `context` lives) each
    // time another window manager takes over the display: it manages the
    // windows that show anew and gives none of them the keyboard.
    virtual void onWindowManagerReplaced(QObject& context, std::function<void()> replaced) = 0;
    // Runs `task` once the windows just shown have drawn their first frame
    // (the display maps a window a moment after it is shown): work that can
    // wait lets that frame out first.
    virtual void afterFirstFrames(std::function<void()> task) = 0;
};

}  // namespace quillaro::app
