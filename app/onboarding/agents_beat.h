// AgentsBeat: the agents step — four tiles filled by the model's scan, a
// note on what connecting does, and the two button slots. The button row
// moves with Motion.land as the found and connected agents change; the
// connect button and the Continue that follows connections come and go
// growing from 0.9 as they fade.
#pragma once

#include <QWidget>

#include <array>
#include <optional>

#include "app/kit/animator.h"
#include "app/onboarding/agent_tile.h"
#include "app/onboarding/ob_button.h"
#include "app/onboarding/onboarding_model.h"

namespace quillaro::app {

class AgentsBeat : public QWidget {
public:
    AgentsBeat(quillaro::app::OnboardingModel& model, Mascot::Sources faces, const quillaro::Clock* clock = nullptr,
               QWidget* parent = nullptr);
    void follow(const quillaro::app::OnboardingChange& change);
    ObButton* primary() const;
    // The right button on its way out, while it goes.
    ObButton* leavingRight() const { return leaving_->isHidden() ? nullptr : leaving_; }
    AgentTile* tile(quillaro::AgentKind agent) const { return tiles_[static_cast<size_t>(agent)]; }
    // The card's height for the notes as they read now: the step's own
    // unless Codex's note needs more.
    int cardHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using Slot = std::optional<quillaro::app::onboarding::SlotButton>;
    // The notes under the tiles: the privacy note, and Codex's when it has one; their heights.
    struct Note {
        QString codex;
        std::pair<double, double> heights;
    };
    Note note() const;

    void refresh(bool animated = true);
    void showRight(const Slot& slot, bool animated);
    void placeTiles();
    void placeButtons();

    quillaro::app::OnboardingModel& model_;
    Animator animator_;
    AnimatedValue note_, shake_;
    AnimatedValue rightWidth_, rightIn_{1}, leavingIn_;
    std::array<AgentTile*, 4> tiles_{};
    ObButton* left_;
    ObButton* right_;
    ObButton* leaving_;  // the right button that went, fading out where it stood
    Slot rightSlot_;
};

}  // namespace quillaro::app
