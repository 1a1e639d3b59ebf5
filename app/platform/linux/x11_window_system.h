// Floating windows on X11: Qt's window flags for the look and the keyboard,
// the EWMH properties and messages for what Qt does not set (every desktop,
// out of the task bar, the active window, the compositor), the input shape of
// the window manager's frames while a window lets clicks through, their cut
// as a shaped window's cut changes, and the bands that take a cut window's
// clicks where it paints nothing (X11InputBand). Whether a compositor runs is
// followed as its selection changes hands (XFixes), so a window about to
// show learns it without a round trip to the display; the window manager's
// selection is followed the same way, to tell when another one takes over.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

#include "app/platform/linux/x11_frame_shape.h"
#include "app/platform/window_system.h"

struct xcb_connection_t;

namespace quillaro::app {

class X11InputBand;

class X11WindowSystem : public WindowSystem, public QAbstractNativeEventFilter {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;

    void makeFloating(QWidget& window, Listing listing) override;
    void setAcceptsKeyboard(QWidget& window, bool accepts) override;
    void setIgnoresMouse(QWidget& window, bool ignores) override;
    void setShadowMargin(QWidget& window, int margin) override;
    void activate(QWidget& window) override;
    std::optional<WindowId> activeWindow() const override;
    void activate(WindowId window) override;
    std::optional<WindowId> windowOf(const std::vector<int>& processIds) const override;
    bool isComposited() const override;
    void setShape(QWidget& window, const QRegion& region) override;
    void aboutToHide(QWidget& window) override;
    void aboutToShow(QWidget& window) override;
    void setInputBand(QWidget& window, const QRegion& band) override;
    bool grabKeyboard(QWidget& window) override;
    void releaseKeyboard() override;
    bool receivesKeys(const QWidget& window) const override;
    void onDestroyedElsewhere(QWidget& window, std::function<void()> destroyed) override;
    void onWindowManagerReplaced(QObject& context, std::function<void()> replaced) override;
    void afterFirstFrames(std::function<void()> task) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // A window manager's frame around one of our windows, and the shape (input
    // or bounding) it had before we emptied it.
    struct Frame {
        uint32_t window = 0;
        bool shaped = false;  // false: it had the default input shape
        struct Rectangle {
            int16_t x, y;
            uint16_t width, height;
        };
        std::vector<Rectangle> rectangles;
    };

    uint32_t atom(const char* name) const;
    // Starts following the compositor's and the window manager's selections;
    // false when the display cannot tell of their changes.
    bool watchSelections();
    bool askComposited() const;
    // Empties the input shape of the frames the window manager put around
    // `window`, remembering what they had; restores what frames it remembered.
    void emptyFrames(uint32_t window);
    void restoreFrames(uint32_t window);
    bool remember(Frame& frame, uint8_t kind) const;
    void restore(const Frame& frame, uint8_t kind);
    // Another client destroyed `window`: tells the watched window that had it.
    void destroyedElsewhere(uint32_t window);
    void windowManagerReplaced();
    // Gives `window` the keyboard when no window has it and the window
    // manager names `window` its active one.
    void takeKeyboardNoOneHas(QWidget& window);
    // The window the window manager names active.
    std::optional<uint32_t> namedActive() const;

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    uint8_t shapeEvent_ = 0;
    std::optional<X11FrameShape> frameShape_;  // while the display cuts windows to shapes
    uint8_t xfixesEvent_ = 0;  // 0: the compositor's selection is not followed
    uint32_t compositorSelection_ = 0;
    uint32_t windowManagerSelection_ = 0;
    bool composited_ = false;
    uint32_t frameExtents_ = 0;  // the atom, once asked for
    // Our windows that ignore the mouse, with the frames emptied for each.
    std::map<uint32_t, std::vector<Frame>> ignoring_;
    // Our windows cut to nothing as they were hidden: each, then the frames still around it.
    std::map<uint32_t, std::vector<Frame>> cutAway_;
    // The bands that take our windows' clicks where they paint nothing, by window.
    std::map<const QWidget*, QPointer<X11InputBand>> bands_;
    // The windows whose native window another program may destroy, and what each does then.
    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> destroyWatch_;
    // Who hears that another window manager took over.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> windowManagerWatch_;
};

}  // namespace quillaro::app
