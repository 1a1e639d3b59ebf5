// Paints one frame of the mascot into a w × h area at the painter's origin:
// the figure centred, its larger extent filling the smaller side.
#pragma once

#include <QSizeF>

#include "app/mascot/mascot_art.h"
#include "app/mascot/mascot_frame.h"

class QPainter;

namespace quillaro::app {

void paintMascot(QPainter& painter, const QSizeF& size, const MascotArt::Layout& layout, const MascotFrame& frame);

}  // namespace quillaro::app
