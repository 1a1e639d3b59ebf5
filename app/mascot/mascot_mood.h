// MascotMood: what a mascot face expresses, with the animation it plays and
// the colour of its rim.
#pragma once

#include <QColor>

#include "app/mascot/avatar_animation.h"

namespace quillaro::app {

enum class MascotMood { watching, permission, reply, finished, sleepy, asleep, error };

struct MascotRim {
    QColor color;
    double alpha = 0;
};

MascotRim rimOf(MascotMood mood);
AvatarAnimation animationOf(MascotMood mood);

}  // namespace quillaro::app
