// Under a compositor a window shows the moment it maps, before it has drawn
// its first frame: for a moment a black card stands where it will be (a
// chat's window opened from the closing popup). Such a window maps
// see-through and comes up once its first frame is drawn, or after a moment
// should none come. A display without a compositor heeds no see-through:
// there the window shows as it is drawn.
#pragma once

class QWidget;

namespace quillaro::app {

// Shows `window`, a top-level window, see-through until its first frame is drawn.
void showOnceDrawn(QWidget& window);

}  // namespace quillaro::app
