/*
 * Maps a mood to a rim and to an animation through two separate switches that keep no state;
 * MascotTimeline plays the animation once its timed transitions are over.
 */
#include "app/mascot/mascot_mood.h"

#include "app/look/palette.h"

namespace quillaro::app {

MascotRim rimOf(MascotMood mood) {
    switch (mood) {
        case MascotMood::permission: return {Palette::amber(), 0.8};
        case MascotMood::reply: return {Palette::blue(), 0.8};
        case MascotMood::finished: return {Palette::green(), 0.8};
        case MascotMood::error: return {Palette::red(), 0.8};
        // These three break out to the shared white rim at 0.34, weaker than the 0.8 of the
        // coloured ones.
        case MascotMood::watching:
        case MascotMood::sleepy:
        case MascotMood::asleep: break;
    }
    return {QColor(Qt::white), 0.34};
}

AvatarAnimation animationOf(MascotMood mood) {
    switch (mood) {
        case MascotMood::watching: return AvatarAnimation::working;
        case MascotMood::permission: return AvatarAnimation::surprised;
        case MascotMood::reply: return AvatarAnimation::listening;
        case MascotMood::finished: return AvatarAnimation::happy;
        case MascotMood::sleepy: return AvatarAnimation::idle;
        case MascotMood::asleep: return AvatarAnimation::sleeping;
        case MascotMood::error: return AvatarAnimation::scared;
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return AvatarAnimation::working;
}

}  // namespace quillaro::app
