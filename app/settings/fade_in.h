// Brings a widget that has just taken another's place in from transparent,
// over an animation on the given clock; at rest it paints directly again.
#pragma once

#include "app/kit/animation.h"
#include "core/base/clock.h"

class QWidget;

namespace quillaro::app {

void fadeIn(QWidget* widget, const Animation& animation, const quillaro::Clock* clock = nullptr);

}  // namespace quillaro::app
