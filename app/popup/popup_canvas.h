// PopupCanvas: the popup at the pointer, one fixed canvas of 891 × 408.6 on
// which the popup's layers (bar, field, ring, hub, cards, …) sit by depth.
// Each layer is a widget with its depth, where its centre goes and when it
// shows; the canvas stacks them, places them and shows or hides them after
// every change of the popup, the intro or the theme. The canvas hands the
// popup's keys, the wheel, taps, clicks on the ring's faces and dropped files
// to the PopupModel; the layers themselves only paint and forward their own
// buttons. A click on a button never takes the keyboard from the field;
// Ctrl+Tab and Ctrl+Shift+Tab move it along the buttons that show, Return
// or Space presses the one reached, and any other key brings it back to the
// field (Escape only that).
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/mascot/mascot.h"
#include "app/mascot/mascot_mood.h"
#include "app/popup/layer_presence.h"
#include "app/popup/popup_model.h"
#include "app/popup/spot_theme.h"
#include "app/windows/cursor_windows.h"
#include "app/windows/window_placement.h"

namespace quillaro::app {

class KeyboardNavigation;
class Thumbnails;

// What the canvas's layers read besides the popup's state: the intro as the
// windows run it, the colour scheme and the window's services.
struct PopupScene {
    explicit PopupScene(PopupModel& popup) : model(popup) {}

    PopupModel& model;
    std::function<IntroPhase()> introPhase = [] { return IntroPhase::done; };
    std::function<WindowPlacement::IntroGeometry()> intro = [] { return WindowPlacement::spotlightIntro(); };
    std::function<MascotMood()> mood = [] { return MascotMood::watching; };
    std::function<ColorScheme()> scheme = [] { return ColorScheme::light; };
    std::function<bool()> pinned = [] { return false; };
    std::function<bool()> reduceMotion = [] { return false; };
    // The bar starts moving the window (the windows then pin the popup).
    std::function<void()> armDrag = [] {};
    std::function<void()> close = [] {};
    // The digit a key carries on the layout; Qt's key alone when absent.
    std::function<std::optional<int>(const QKeyEvent&)> digitOf;
    // The attached files' pictures in the input row: no strip without them.
    Thumbnails* thumbnails = nullptr;
    // The notices the toast shows: no toast without them.
    const NoticeBoard* notices = nullptr;
    // The animations' clock and the faces' sources; the app's own when absent.
    const Clock* clock = nullptr;
    Mascot::Sources faces;
};

class PopupCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PopupCanvas(PopupScene scene, QWidget* parent = nullptr);
    ~PopupCanvas() override;

    QSize sizeHint() const override;

    // Adds a layer. The canvas takes the widget; layers of higher depth draw
    // above, equal depths in the order added. `centre`: where the widget's
    // centre goes, in canvas coordinates (none: the widget fills the canvas).
    // `present`: whether it shows (none: always).
    void addLayer(QWidget* widget, double depth, std::function<QPointF()> centre = {},
                  std::function<bool()> present = {});
    // Adds a layer that comes in while `wanted` holds and goes out as
    // `motion` says, staying on screen while it leaves (see LayerPresence).
    void addMovingLayer(QWidget* widget, double depth, std::function<QPointF()> centre, std::function<bool()> wanted,
                        const LayerMotion& motion);

    const PopupScene& scene() const { return scene_; }
    PopupModel& model() const { return scene_.model; }
    SpotTheme theme() const { return {scene_.scheme()}; }

    // Re-reads the popup: layers update (stateChanged), then are placed and shown or hidden.
    void refresh();
    // The change being read came from the wheel: the ring follows it without gliding.
    bool wheelTurning() const { return wheelTurning_; }

    // The ring's faces and cards that a click turns to or opens; none elsewhere.
    static std::optional<int> ringEntryAt(QPointF point, int count, double pos);

signals:
    // The popup, the intro or the theme changed: layers read their state again.
    void stateChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Layer {
        QPointer<QWidget> widget;
        double depth;
        std::function<QPointF()> centre;
        std::function<bool()> present;
    };

    void place(const Layer& layer);
    void restack();
    // Tells the popup's window where the ring's band takes its clicks.
    void keepRingBand();
    bool keyPressed(QKeyEvent* event);
    // The control the keyboard was moved to, while it has it.
    QWidget* keyboardOnControl() const;
    // The keyboard goes back to the bar's field.
    QWidget* keyboardToField();

    PopupScene scene_;
    std::vector<Layer> layers_;  // by depth, then in the order added
    KeyboardNavigation* keyboard_;
    bool refreshing_ = false;
    bool wheelTurning_ = false;
};

// The popup's key as its key map reads it.
PopupKey popupKeyOf(const QKeyEvent& event);

}  // namespace quillaro::app
