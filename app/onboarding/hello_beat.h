// HelloBeat: the first card — the greeting, the subtitle and "Let's go",
// each revealed when the model turns it on.
#pragma once

#include <QWidget>

#include "app/kit/animator.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_model.h"

namespace quillaro::app {

class HelloBeat : public QWidget {
public:
    HelloBeat(quillaro::app::OnboardingModel& model, const quillaro::Clock& clock, QWidget* parent = nullptr);
    void follow(const quillaro::app::OnboardingChange& change);
    ObButton* primary() const { return go_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeButton();

    quillaro::app::OnboardingModel& model_;
    Animator animator_;
    AnimatedValue title_, subtitle_, button_;
    ObButton* go_;
};

}  // namespace quillaro::app
