// The pointer glow in its window. Without a compositor the window shows only
// the pixels its cut lets through: the glow is there from the moment it is
// lit (an alert shows at once), and goes once its fade passes half. With a
// compositor the window stays whole and the glow fades in as drawn. On the
// private X desktop: the cut is made from the frames the window shows.
#include "app/windows/pointer_glow_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <algorithm>

#include "app/platform/fake/fake_window_system.h"
#include "app/windows/cursor_panel.h"
#include "app/windows/placeholder_views.h"
#include "app/windows/window_shape.h"
#include "core/base/clock.h"

namespace quillaro::app {

namespace {

using quillaro::app::PlaceholderViews::arrowCursor;

// The glow's window on a desktop with or without a compositor, on a clock of its own.
struct GlowWindow {
    explicit GlowWindow(bool composited) {
        windows.composited = composited;
        view = new PointerGlowView(arrowCursor(), nullptr, &clock);
        panel.resize(view->sizeHint());
        panel.setContent(view);
        panel.show();
        exposed = QTest::qWaitForWindowExposed(&panel);
        draw();
    }
    // A frame drawn on the screen at the clock's time, its cut with it.
    void draw() { view->repaint(); }
    bool cutAway() const { return !panel.windowHandle()->mask().intersects(panel.rect()); }
    // The strongest opacity the window paints, out of 255.
    int strongest() {
        const QImage picture = WindowShape::picture(panel);
        int alpha = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) alpha = std::max(alpha, qAlpha(picture.pixel(x, y)));
        return alpha;
    }

    FakeWindowSystem windows;
    quillaro::ManualClock clock;
    CursorPanel panel{windows, QStringLiteral("Quillaro cursor glow")};
    PointerGlowView* view = nullptr;
    bool exposed = false;
};

TEST(PointerGlowView, WithoutACompositorTheGlowShowsFromTheMomentItIsLitAndGoesAsItsFadePassesHalf) {
    GlowWindow glow(false);
    ASSERT_TRUE(glow.exposed);
    EXPECT_TRUE(glow.cutAway()) << "unlit";
    glow.view->setLit(true);
    // The moment it is lit, and one frame later (under a twentieth of its
    // strength): already through the cut, not only once half lit.
    for (double at : {0.0, 0.016}) {
        glow.clock.advance(at);
        glow.draw();
        EXPECT_FALSE(glow.cutAway()) << at;
    }
    const QRect early = glow.panel.windowHandle()->mask().boundingRect();
    glow.clock.advance(1);
    glow.draw();
    // It grows as it comes up, about its top left corner.
    EXPECT_LT(early.width(), glow.panel.windowHandle()->mask().boundingRect().width());
    glow.view->setLit(false);
    glow.clock.advance(0.05);
    glow.draw();
    EXPECT_FALSE(glow.cutAway()) << "still over half";
    glow.clock.advance(0.15);
    glow.draw();
    EXPECT_TRUE(glow.cutAway()) << "under half";
}

TEST(PointerGlowView, WithACompositorTheGlowFadesInAsDrawn) {
    GlowWindow glow(true);
    ASSERT_TRUE(glow.exposed);
    glow.view->setLit(true);
    glow.clock.advance(0.016);
    glow.draw();
    EXPECT_TRUE(glow.panel.windowHandle()->mask().isEmpty());  // no cut: the whole window
    EXPECT_GT(glow.strongest(), 0);
    EXPECT_LT(glow.strongest(), 40);
    glow.clock.advance(1);
    glow.draw();
    EXPECT_GT(glow.strongest(), 250);
}

// A glow put up anew shows in its very first frame, a frame into its spring:
// at the spring's start it is clear, and would show only with the next frame.
TEST(PointerGlowView, WithACompositorAGlowComingUpShowsInItsFirstFrame) {
    GlowWindow glow(true);
    ASSERT_TRUE(glow.exposed);
    glow.view->comeUp();
    glow.draw();
    EXPECT_GT(glow.strongest(), 0);
    EXPECT_LT(glow.strongest(), 40);
}

// The halo is made once for a colour: an alert of another colour puts up
// the glow in that colour, not the halo made before.
TEST(PointerGlowView, ANewColourRepaintsTheHaloInIt) {
    GlowWindow glow(true);
    ASSERT_TRUE(glow.exposed);
    glow.view->setLit(true);
    glow.clock.advance(1);
    // Green against red of the window's strongest pixel.
    auto greenShare = [&] {
        glow.draw();
        const QImage picture = WindowShape::picture(glow.panel);
        QRgb strongest = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > qAlpha(strongest)) strongest = picture.pixel(x, y);
        return double(qGreen(strongest)) / std::max(1, qRed(strongest));
    };
    EXPECT_GT(greenShare(), 0.5) << "yellow";
    glow.view->setColor(QColor(230, 40, 40));
    EXPECT_LT(greenShare(), 0.3) << "red";
}

}  // namespace

}  // namespace quillaro::app
