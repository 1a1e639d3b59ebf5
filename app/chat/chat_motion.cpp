/*
 * Works out how a view looks part-way in from the progress it is given, keeping nothing between
 * calls. Both functions clamp only opacity, so progress past 1 carries scale and offset beyond
 * rest.
 */
#include "app/chat/chat_motion.h"

#include <algorithm>

namespace quillaro::app {

namespace ChatMotion {

Look look(Transition transition, double progress, double travel) {
    Look look;
    look.opacity = std::clamp(progress, 0.0, 1.0);
    switch (transition) {
        case Transition::fade: break;
        case Transition::fadeScaleBottom:
            look.scale = 0.97 + 0.03 * progress;
            look.anchor = {0.5, 1.0};
            break;
        case Transition::fadeFromBottom: look.offset = {0, travel * (1 - progress)}; break;
        // At progress 0.5 the scale is 0.9; at 1.1, past the end, it is 1.02.
        case Transition::pop: look.scale = 0.8 + 0.2 * progress; break;
    }
    return look;
}

Look windowLook(double progress, QPointF anchor, bool reduceMotion) {
    Look look;
    look.opacity = std::clamp(progress, 0.0, 1.0);
    look.scale = reduceMotion ? 1 : windowStartScale + (1 - windowStartScale) * progress;
    look.anchor = anchor;
    return look;
}

}  // namespace ChatMotion

}  // namespace quillaro::app
