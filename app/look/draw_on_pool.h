// Drawing on the thread of Qt's own painting pool. Qt's raster engine splits
// every fill taller than about a hundred pixel rows over that pool and waits
// for the pieces, unless it already runs there: a scene of many large fills
// (the onboarding intro's glows, a large mascot, the ring's faces at ratio 2)
// spends more of its frame handing pieces over and waiting than filling.
#pragma once

#include <functional>

namespace quillaro::app {

// Fills this many device rows tall or taller are split by the raster engine:
// below that, a scene is drawn best where it is.
constexpr int kPoolSplitRows = 96;

// Runs `draw` on the thread of Qt's painting pool and waits for it: the
// fills it makes there are done at once. It must touch no QPixmap, font or
// widget.
void drawOnPool(const std::function<void()>& draw);

}  // namespace quillaro::app
