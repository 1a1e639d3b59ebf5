// A small mascot face for the dashboard that plays one fixed animation at a
// low frame rate: sleepy mood (for its rim), eyes open, no gaze. It holds
// still with the dashboard's quiet faces.
#pragma once

#include <QColor>

#include <optional>

#include "app/mascot/avatar_animation.h"
#include "app/mascot/mascot.h"

struct HomeFace {
    std::optional<QColor> tint;  // none: the mascot's own colours
    double seed = 0;
    AvatarAnimation animation = AvatarAnimation::idle;
    double rate = 12;
    double size = 24;

    bool operator==(const HomeFace&) const = default;

    Mascot* make(const Mascot::Sources& sources, QWidget* parent) const;
    // Changes only what differs, so an unchanged face keeps its frames.
    void apply(Mascot& face, const HomeFace& before) const;
};
