#include "app/popup/intro_face.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app_support/golden.h"
#include "core/base/clock.h"

namespace quillaro::app {
namespace {

// The face's shadow is the mascot's own, cast by its outline: where the
// round of the face's square reaches past the figure, no shadow lies, and
// under the figure it does. Looked at at ratio 1 and 2.
TEST(IntroFace, ItsShadowFollowsTheMascotsOutlineNotADisc) {
    const QRectF square(58, 58, 84, 84);
    for (const qreal ratio : {1.0, 2.0}) {
        ManualClock clock(100);  // the face holds one pose for both pictures
        QWidget card;
        card.resize(200, 200);
        auto* face = new IntroFace({nullptr, &clock}, &clock, &card);
        face->resize(card.size());
        card.show();
        const auto render = [&](double shadow) {
            face->setFace(IntroLook::Face{square, {0.5, 0.5}, 1, 1, shadow, 1}, Animation::easeOut(0.1), false);
            return renderAt(card, ratio);
        };
        const QImage bare = render(0), shadowed = render(0.3);
        // How far each pixel lies from the figure, in points (up to 16).
        const auto nearFigure = [&](int x, int y, double within) {
            const int reach = int(std::ceil(within * ratio));
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int fx = x + dx, fy = y + dy;
                    if (fx < 0 || fy < 0 || fx >= bare.width() || fy >= bare.height()) continue;
                    if (std::hypot(dx, dy) <= reach && qAlpha(bare.pixel(fx, fy)) > 0) return true;
                }
            return false;
        };
        int underFigure = 0, pastFigure = 0, darkPastFigure = 0;
        const QPointF centre = square.center() * ratio;
        for (int y = 0; y < bare.height(); ++y)
            for (int x = 0; x < bare.width(); ++x) {
                if (qAlpha(bare.pixel(x, y)) > 0) continue;
                const int shade = qAlpha(shadowed.pixel(x, y));
                // Just below the figure, where its shadow drops.
                if (qAlpha(bare.pixel(x, std::max(0, y - int(3 * ratio)))) > 0) underFigure += shade > 20;
                // Inside the round of the square, well clear of the figure.
                if (std::hypot(x - centre.x(), y - centre.y()) < square.width() / 2 * ratio && !nearFigure(x, y, 14)) {
                    ++pastFigure;
                    darkPastFigure += shade > 3;
                }
            }
        EXPECT_GT(underFigure, 0) << "no shadow at ratio " << ratio;
        ASSERT_GT(pastFigure, 0) << "the figure fills the round of its square";
        EXPECT_EQ(darkPastFigure, 0) << "a disc's shadow past the figure at ratio " << ratio;
    }
}

}  // namespace
}  // namespace quillaro::app
