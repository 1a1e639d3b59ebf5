// Out-of-focus pictures: the onboarding's card and texts come into focus as
// they are revealed. A Gaussian blur of every channel of a premultiplied
// picture, worked out on a reduced copy (a blurred picture keeps no fine
// detail to lose) so that a frame stays cheap.
#pragma once

#include <QImage>

namespace quillaro::app {

// `radius` in the picture's own pixels, as the kit's shadows count it (the
// picture fades out about `radius` pixels beyond an edge); below one pixel
// it gives the picture.
QImage softFocus(const QImage& picture, qreal radius);

// The same blur left at the reduced size it is worked out at (at least
// half the picture's): a caller that scales the picture to its place anyway
// scales it once.
QImage softFocusReduced(const QImage& picture, qreal radius);

}  // namespace quillaro::app
