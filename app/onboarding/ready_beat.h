// ReadyBeat: the last card — "You're all set.", four summary rows the model
// reveals one by one, and "Start using Quillaro". The card is as tall as
// they need: the title keeps its place under the mascot and the button stays
// as far below the rows as the rows are below the title, however many lines
// a row wraps to.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/animator.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_model.h"
#include "app/onboarding/onboarding_rules.h"

namespace quillaro::app {

class ReadyBeat : public QWidget {
public:
    // trayShown: whether the desktop shows our tray item now.
    ReadyBeat(quillaro::app::OnboardingModel& model, std::function<std::vector<std::string>()> keycaps,
              std::function<bool()> trayShown, QWidget* parent = nullptr);
    void follow(const quillaro::app::OnboardingChange& change);
    ObButton* primary() const { return start_; }
    // The card's height for the rows as they read now: at least the step's own.
    int cardHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        quillaro::app::onboarding::ReadyRow row;
        double textHeight;
        double height;  // the row's box: its icon's, or its text's below the 5 points it starts lower
    };
    std::vector<Row> measuredRows() const;

    quillaro::app::OnboardingModel& model_;
    std::function<std::vector<std::string>()> keycaps_;
    std::function<bool()> trayShown_;
    Animator animator_;
    std::array<AnimatedValue, 4> rows_;
    ObButton* start_;
};

}  // namespace quillaro::app
