// AgentTile: one agent on the agents step — its face in a ring that fills
// while it connects, its name and a caption of where it stands. Only a found
// tile (also after a failed attempt) can be pressed. A change of state moves
// the whole tile with Motion.land: it grows in from hidden, its caption
// cross-fades, its colours, face and ring pass to the new look and the
// check-mark badge scales in from 0.2; the ring fills with the animation
// the model gives its progress, and with the change of state as the agent
// turns connected (a full green ring) or stops being so.
#pragma once

#include <QMargins>

#include <optional>

#include "app/kit/animated_value.h"
#include "app/kit/animation.h"
#include "app/kit/pressable_button.h"
#include "app/mascot/mascot.h"
#include "app/onboarding/onboarding_model.h"
#include "app/onboarding/onboarding_rules.h"

class QGraphicsOpacityEffect;

namespace quillaro::app {

class AgentTile : public PressableButton {
public:
    static constexpr QSize kSize{138, 143};
    // Room above the tile for its hover lift (5 up and 1.07 about its bottom);
    // the widget is that much taller and stands that much higher.
    static constexpr int kHeadroom = 16;
    // What the focus ring goes around: the tile below its headroom, with room
    // beside and under the caption.
    static constexpr QMargins kRingInsets{-4, kHeadroom, -4, -8};

    AgentTile(quillaro::AgentKind kind, int index, Mascot::Sources faces, const quillaro::Clock* clock = nullptr,
              QWidget* parent = nullptr);

    // `animated` false: the tile stands in its new state at once.
    void show(quillaro::app::BotState state, bool failed, QSizeF gaze, bool animated = true);
    // How far the ring fills (0 … 1): over `animation`, or at once without one.
    void setProgress(double progress, const std::optional<Animation>& animation);
    quillaro::app::BotState state() const { return state_; }
    QSize sizeHint() const override { return kSize + QSize(0, kHeadroom); }

    // What the tile draws now: the look on its way from the old state's to
    // the new (`change` 0 … 1), how far the ring reaches and how far the badge
    // has come in (0 … 1).
    struct Shown {
        quillaro::app::onboarding::TileLook look;
        double change;
        double ringEnd;
        double badge;
    };
    Shown shown() const;

protected:
    // Only the tile itself, not the room above it.
    bool hitButton(const QPoint& pos) const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    // Where the tile's content sits: grown from its bottom centre and lifted.
    QTransform placement() const;
    void placeFace();
    quillaro::app::onboarding::TileLook targetLook() const;
    // How far the arc reaches at `t`, `change` of the way into the new state.
    double ringEnd(double t, double change) const;
    QColor arcColor(quillaro::app::BotState state) const;

    quillaro::AgentKind kind_;
    AnimatedValue appear_, lift_;  // 0 … 1: shown; lifted under the pointer while found
    AnimatedValue change_{1};      // 0 … 1: from the old state's look to the new one's
    AnimatedValue progress_, badge_;
    quillaro::app::onboarding::TileLook from_;
    quillaro::app::BotState fromState_ = quillaro::app::BotState::hidden;
    double ringFrom_ = 0;  // where the arc reached as the state changed
    QSizeF gaze_;
    quillaro::app::BotState state_ = quillaro::app::BotState::hidden;
    bool failed_ = false;
    Mascot* face_;
    QGraphicsOpacityEffect* faceOpacity_;
};

}  // namespace quillaro::app
