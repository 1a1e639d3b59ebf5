// AgentsBeat: the agents step — four tiles filled by the model's scan, a
// note on what connecting does, and the two button slots.
#pragma once

#include <QWidget>

#include <array>

#include "app/kit/animator.h"
#include "app/onboarding/agent_tile.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_model.h"

class AgentsBeat : public QWidget {
public:
    AgentsBeat(quillaro::app::OnboardingModel& model, Mascot::Sources faces, QWidget* parent = nullptr);
    void follow(const quillaro::app::OnboardingChange& change);
    ObButton* primary() const;
    AgentTile* tile(quillaro::AgentKind agent) const { return tiles_[static_cast<size_t>(agent)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh(bool animated = true);
    void placeTiles();

    quillaro::app::OnboardingModel& model_;
    Animator animator_;
    AnimatedValue note_, shake_;
    std::array<AgentTile*, 4> tiles_{};
    ObButton* left_;
    ObButton* right_;
    bool rightConnects_ = false;
};
