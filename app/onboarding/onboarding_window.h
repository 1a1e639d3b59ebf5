// OnboardingWindow: the borderless, always-on-top window that holds the
// onboarding view. It takes the keyboard (Escape and Return must reach it)
// and is moved by dragging its background. Its class name is what the
// motion gate watches for while it is dragged. Without a compositor it is
// cut to what the view paints (WindowShape). Given less than the view's
// size (a small screen), it shows the whole view drawn smaller.
#pragma once

#include <QWidget>

namespace quillaro::app {

class FirstPlace;
class OnboardingView;
class ScaledStage;
class WindowDragger;
class WindowSystem;

class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    OnboardingWindow(OnboardingView* view, QSize size, WindowSystem& windows);
    OnboardingView* view() const { return view_; }
    // Puts the window's top left corner there, and keeps it there as it first shows.
    void place(QPoint topLeft);
    // Where the view's card stands on the screen at one step or another, in
    // Qt's global coordinates, as drawn.
    QRect cardReachOnScreen() const;

private:
    OnboardingView* view_;
    FirstPlace* place_;
    ScaledStage* stage_ = nullptr;  // only while the view is drawn smaller
    WindowDragger* dragger_;
};

}  // namespace quillaro::app
