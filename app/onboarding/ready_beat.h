// ReadyBeat: the last card — "You're all set.", four summary rows the model
// reveals one by one, and "Start using Quillaro".
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/animator.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_model.h"

namespace quillaro::app {

class ReadyBeat : public QWidget {
public:
    // trayShown: whether the desktop shows our tray item now.
    ReadyBeat(quillaro::app::OnboardingModel& model, std::function<std::vector<std::string>()> keycaps,
              std::function<bool()> trayShown, QWidget* parent = nullptr);
    void follow(const quillaro::app::OnboardingChange& change);
    ObButton* primary() const { return start_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quillaro::app::OnboardingModel& model_;
    std::function<std::vector<std::string>()> keycaps_;
    std::function<bool()> trayShown_;
    Animator animator_;
    std::array<AnimatedValue, 4> rows_;
    ObButton* start_;
};

}  // namespace quillaro::app
