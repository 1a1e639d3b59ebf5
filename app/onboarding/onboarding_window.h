// OnboardingWindow: the borderless, always-on-top window that holds the
// onboarding view. It takes the keyboard (Escape and Return must reach it)
// and is moved by dragging its background. Its class name is what the
// motion gate watches for while it is dragged. Without a compositor it is
// cut to what the view paints (WindowShape).
#pragma once

#include <QWidget>

namespace quillaro::app {

class OnboardingView;
class WindowDragger;
class WindowSystem;

class OnboardingWindow : public QWidget {
    Q_OBJECT
public:
    OnboardingWindow(OnboardingView* view, WindowSystem& windows);
    OnboardingView* view() const { return view_; }

private:
    OnboardingView* view_;
    WindowDragger* dragger_;
};

}  // namespace quillaro::app
