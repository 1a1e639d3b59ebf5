// AgentTile: one agent on the agents step — its face in a ring that fills
// while it connects, its name and a caption of where it stands. Only a found
// tile (also after a failed attempt) can be pressed.
#pragma once

#include "app/kit/animated_value.h"
#include "app/kit/pressable_button.h"
#include "app/mascot/mascot.h"
#include "app/onboarding/onboarding_model.h"

class QGraphicsOpacityEffect;

class AgentTile : public PressableButton {
public:
    static constexpr QSize kSize{138, 143};

    AgentTile(quillaro::AgentKind kind, int index, Mascot::Sources faces, QWidget* parent = nullptr);

    // `animated` false: the tile stands in its new state at once.
    void show(quillaro::app::BotState state, double progress, bool failed, QSizeF gaze, bool animated = true);
    quillaro::app::BotState state() const { return state_; }
    QSize sizeHint() const override { return kSize; }

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    // Where the tile's content sits: grown from its bottom centre and lifted.
    QTransform placement() const;
    void placeFace();

    quillaro::AgentKind kind_;
    AnimatedValue appear_, lift_;  // 0 … 1: shown; lifted under the pointer while found
    QSizeF gaze_;
    quillaro::app::BotState state_ = quillaro::app::BotState::hidden;
    double progress_ = 0;
    bool failed_ = false;
    Mascot* face_;
    QGraphicsOpacityEffect* faceOpacity_;
};
