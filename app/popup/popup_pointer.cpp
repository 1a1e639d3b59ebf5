// The pointer over the popup's canvas: the wheel and touchpad turn the ring,
// hovering lifts a face. Members of PopupModel.
#include <QPointer>

#include <algorithm>

#include "app/popup/popup_model.h"
#include "app/popup/ring_layout.h"

namespace quillaro::app {

namespace {
constexpr double kPointsPerStep = 26;  // a touchpad reports points, a wheel lines
constexpr double kOverrun = 0.4;       // the ring stretches this far past either end before it snaps
constexpr double kSnapAfter = 0.13;
constexpr double kSnapAfterEnd = 0.02;
}  // namespace

bool PopupModel::scrolled(QPointF point, double deltaY, bool precise, bool ended) {
    const int count = static_cast<int>(entries().size());
    if (handoff_->phase() != HandoffModel::Phase::off || !(expanded_ || searching()) || count == 0 ||
        point.x() <= kRingMinX)
        return false;
    const int old = selectedIndex();
    setPos(std::clamp(pos_ - deltaY / (precise ? kPointsPerStep : 1), -kOverrun, count - 1 + kOverrun));
    if (selectedIndex() != old) selectionChanged(selectedIndex());
    ports_.scheduler.cancel(snapTask_);
    QPointer<PopupModel> self(this);
    snapTask_ = ports_.scheduler.after(ended ? kSnapAfterEnd : kSnapAfter, [self] {
        if (!self) return;
        self->snapTask_ = 0;
        self->go(self->selectedIndex());
    });
    emit changed();
    return true;
}

void PopupModel::hoverMoved(std::optional<QPointF> point) {
    if (!(expanded_ || searching()) || !point) {
        if (hover_) setHover(std::nullopt);
        return;
    }
    const auto winner = RingLayout::hovered(*point, static_cast<int>(entries().size()), pos_);
    if (winner != hover_) setHover(winner);
}

}  // namespace quillaro::app
