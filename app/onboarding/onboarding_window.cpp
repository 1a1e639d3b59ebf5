/*
 * Hosts the onboarding view in a frameless window, choosing once, at construction, whether the
 * view is a direct child or is held by a ScaledStage. That choice is recorded only in stage_,
 * which cardReachOnScreen() reads back to pick the matching coordinate mapping. The dragger's
 * callback makes place_ forget the position that place() gave it.
 */
#include "app/onboarding/onboarding_window.h"

#include "app/kit/first_place.h"
#include "app/kit/scaled_stage.h"
#include "app/kit/window_dragger.h"
#include "app/onboarding/onboarding_rules.h"
#include "app/onboarding/onboarding_view.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

OnboardingWindow::OnboardingWindow(OnboardingView* view, QSize size, WindowSystem& windows)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), view_(view) {
    setObjectName(QStringLiteral("OnboardingWindow"));
    setWindowTitle(QStringLiteral("Welcome to Quillaro"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size);
    // One short side is enough: a 560 by 408 view in a 560 by 400 window goes to the stage.
    if (size.width() < view->width() || size.height() < view->height()) {
        stage_ = new ScaledStage(this);
        stage_->setGeometry(rect());
        stage_->hold(view, view->size());
        setFocusProxy(stage_);
    } else {
        view->setParent(this);
        view->move(0, 0);
        view->show();
        setFocusProxy(view);
    }
    place_ = new FirstPlace(*this);
    dragger_ = new WindowDragger(view->card(), [this] { place_->forget(); });
    dragger_->setParent(this);
    WindowShape::follow(*this, windows);
}

void OnboardingWindow::place(QPoint topLeft) { place_->put(topLeft); }

QRect OnboardingWindow::cardReachOnScreen() const {
    const QRect inView = onboarding::cardReach().toAlignedRect();
    // Without a stage the view sits at (0, 0), so the window's own origin is the whole offset.
    if (!stage_) return inView.translated(mapToGlobal(QPoint()));
    const QRect drawn = stage_->mapFromScene(QRectF(inView)).boundingRect();
    return drawn.translated(stage_->viewport()->mapToGlobal(QPoint()));
}

}  // namespace quillaro::app
