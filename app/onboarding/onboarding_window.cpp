#include "app/onboarding/onboarding_window.h"

#include "app/kit/window_dragger.h"
#include "app/onboarding/onboarding_view.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

OnboardingWindow::OnboardingWindow(OnboardingView* view, WindowSystem& windows)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), view_(view) {
    setObjectName(QStringLiteral("OnboardingWindow"));
    setWindowTitle(QStringLiteral("Welcome to Quillaro"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(view->size());
    view->setParent(this);
    view->move(0, 0);
    view->show();
    setFocusProxy(view);
    dragger_ = new WindowDragger(view->card(), [] {});
    dragger_->setParent(this);
    WindowShape::follow(*this, windows);
}

}  // namespace quillaro::app
