// IntroArt: one frame of the onboarding intro at time t (seconds): four agent
// figures in their colours circle and spiral into the central mascot, each
// arrival sends out a ring, and the mascot bursts into coloured dots that
// scatter and fade. Nothing is visible from 4.675 s on.
#pragma once

#include <QColor>
#include <QSizeF>

#include <array>
#include <vector>

class QPainter;

namespace IntroArt {

struct Dot {
    double x, y;     // rest position in figure units
    double angle;    // direction from the figure's centre
    double reach;    // 50 … 200: points flown at full scatter (× 1.1)
    double swirl;    // extra turn at full scatter, −0.7 … 0.7
    int sector;      // 0 … 3: the tint it takes
};

// The agents' tints, in agent order.
const std::array<QColor, 4>& tints();
// The burst's dots, built once from the shared avatar.
const std::vector<Dot>& dots();

void draw(QPainter& painter, QSizeF size, double t);

}  // namespace IntroArt
