/*
 * Fades a widget in by means of a helper object that is the widget's child, and so never outlives
 * it. Each animator frame copies the running value into an opacity effect, until the value comes
 * to rest.
 */
#include "app/settings/fade_in.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include "app/kit/animator.h"

namespace quillaro::app {

namespace {

// Lives on the widget while it fades in, then takes its effect away and goes.
class Fader : public QObject {
public:
    Fader(QWidget* widget, const Animation& animation, const quillaro::Clock* clock)
        : QObject(widget), widget_(widget), animator_(widget, clock), effect_(new QGraphicsOpacityEffect(widget)) {
        // Transparent before the effect is installed, so the widget can't show at full strength
        // ahead of the first frame.
        effect_->setOpacity(0);
        widget->setGraphicsEffect(effect_);
        connect(&animator_, &Animator::frame, this, &Fader::frame);
        animator_.animate(shown_, 1, animation);
    }

private:
    void frame() {
        const double now = animator_.now();
        effect_->setOpacity(std::clamp(shown_.value(now), 0.0, 1.0));
        if (shown_.moving(now)) return;
        widget_->setGraphicsEffect(nullptr);  // deletes the effect
        // Deferred, because this runs inside a signal of animator_, which is a member and would be
        // destroyed while still emitting.
        deleteLater();
    }

    QWidget* widget_;
    Animator animator_;
    QGraphicsOpacityEffect* effect_;
    AnimatedValue shown_;
};

}  // namespace

void fadeIn(QWidget* widget, const Animation& animation, const quillaro::Clock* clock) {
    new Fader(widget, animation, clock);
}

}  // namespace quillaro::app
