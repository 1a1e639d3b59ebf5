#include "app/windows/window_placement.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/windows/preview_layout.h"

namespace quillaro::app {

using namespace quillaro::app::WindowPlacement;

namespace {

void expectRect(const QRectF& got, const QRectF& want) {
    EXPECT_NEAR(got.x(), want.x(), 1e-9) << "x";
    EXPECT_NEAR(got.y(), want.y(), 1e-9) << "y";
    EXPECT_NEAR(got.width(), want.width(), 1e-9) << "width";
    EXPECT_NEAR(got.height(), want.height(), 1e-9) << "height";
}

}  // namespace

TEST(WindowPlacement, SpotlightBarSitsAQuarterDownAndNeverBelowTheFloor) {
    struct Case {
        QRectF visible;
        double barTopBelowTop;  // distance of the bar's top edge below the frame's top
        std::optional<double> y;
    };
    const Case cases[] = {
        {QRectF(0, 0, 1440, 900), 234, std::nullopt},     // 26 % of 900
        {QRectF(0, 25, 1440, 875), 227.5, std::nullopt},  // a dock below
        {QRectF(1440, -300, 1920, 1080), 280.8, std::nullopt},
        // So low that the card would end under the floor: drawn smaller, it rests 8 above the bottom.
        {QRectF(0, 0, 1440, 300), -1, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visible.height());
        const QRectF card = spotlightFrame(c.visible);
        const double k = spotlightScale(c.visible);
        EXPECT_EQ(card.size(), spotlightSize * k);
        // The bar-to-arrow span is centred.
        EXPECT_NEAR(card.left() + k * (spotlightBar.left() + spotlightArrow.right()) / 2, c.visible.center().x(), 1e-9);
        if (c.y) {
            EXPECT_NEAR(card.top(), *c.y, 1e-9);
        } else {
            const double barTop = card.bottom() - k * spotlightBar.top();
            EXPECT_NEAR(c.visible.bottom() - barTop, c.barTopBelowTop, 1e-9);
        }
    }
}

TEST(WindowPlacement, SpotlightKeepsItsWholeCardOnScreenAndClearOfAWindow) {
    const QRectF wide(0, 0, 1920, 1080), laptop(0, 0, 1440, 900);
    // The onboarding card, centred 20 above the middle.
    const QRectF onWide(620, 280, 680, 560), onLaptop(380, 190, 680, 560);
    struct Case {
        const char* name;
        QRectF visible;
        std::optional<QRectF> keepClear;
        QPointF origin;  // bottom-left corner of the card
        double scale = 1;
        double overlap = 0;  // how far the toast's top may reach over the window
    };
    const Case cases[] = {
        {"room enough: centred on the bar", laptop, std::nullopt, {419.4, 376.2}},
        {"1920x1080 at 200 %: pulled left off the right edge", QRectF(0, 0, 960, 540), std::nullopt, {61, 109.8}},
        {"a second screen of that size", QRectF(1440, -100, 960, 540), std::nullopt, {1501, 9.8}},
        {"1440x900 at 200 %: drawn at 704/891, filling the width less 8 on each side", QRectF(0, 0, 720, 450),
         std::nullopt, {8, 104.0222222222222}, 704.0 / 891},
        {"a window elsewhere changes nothing", wide, QRectF(0, 0, 100, 100), {659.4, 509.4}},
        {"the bar 8 above the onboarding card", wide, onWide, {659.4, 608.6}},
        {"no room above: the toast 8 below it, the card's top inside", laptop, onLaptop, {419.4, -143.8}},
        {"no room at all: where it would have been", laptop, QRectF(-10, -10, 1460, 920), {419.4, 376.2}},
        // 1440x900 at 150 %: the last step's card reaches 8 from the foot;
        // the toast's top covers 2.4 of its foot, the shortcut step's card none.
        {"no room beside the card: at the foot, under the card's edge", QRectF(0, 0, 960, 600),
         QRectF(180, 92, 600, 440), {61, -231.4}, 1, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF card = spotlightFrame(c.visible, c.keepClear);
        EXPECT_NEAR(spotlightScale(c.visible), c.scale, 1e-9);
        expectRect(card, QRectF(c.origin, spotlightSize * c.scale));
        if (!c.keepClear) {
            EXPECT_TRUE(c.visible.adjusted(8 - 1e-9, 8 - 1e-9, -8 + 1e-9, -8 + 1e-9).contains(card));
        }
        if (c.keepClear && c.keepClear->width() < c.visible.width()) {
            // The bar and the toast above it (in the card's top-left space) never overlap the window.
            const QRectF shown(card.left() + spotlightBar.left(), card.bottom() - spotlightBar.bottom(),
                               spotlightArrow.right() - spotlightBar.left(), spotlightBar.height() + spotlightToastReach);
            EXPECT_FALSE(shown.adjusted(0, 0, 0, -c.overlap).intersects(*c.keepClear));
        }
    }
}

// Any program may set a strut: one that leaves the card too little room is
// no reason to draw it unreadably small.
TEST(WindowPlacement, SpotlightIgnoresADockThatLeavesItTooLittleRoom) {
    const QRectF laptop(0, 0, 1440, 900), small(0, 0, 640, 480);
    struct Case {
        const char* name;
        QRectF frame, visible, room;
    };
    const Case cases[] = {
        {"a bar below", laptop, QRectF(0, 25, 1440, 875), QRectF(0, 25, 1440, 875)},
        {"a dock leaving more than half the card's scale", laptop, QRectF(0, 0, 1440, 250), QRectF(0, 0, 1440, 250)},
        {"a dock claiming nearly the whole height", laptop, QRectF(0, 0, 1440, 150), laptop},
        {"a dock claiming nearly the whole width", laptop, QRectF(1200, 0, 240, 900), laptop},
        {"a dock claiming the whole screen", laptop, QRectF(), laptop},
        {"a small screen's own dock", small, QRectF(48, 0, 592, 480), QRectF(48, 0, 592, 480)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(spotlightRoom(c.frame, c.visible), c.room);
    }
}

TEST(WindowPlacement, PinnedResizeKeepsTheTopLeftCornerInsideByEight) {
    const QRectF visible(0, 0, 1440, 875);
    struct Case {
        const char* name;
        QRectF old;
        QSizeF size;
        bool clampToScreen;
        QRectF want;
    };
    const Case cases[] = {
        {"grows right, same top", {100, 200, 440, 540}, expandedPanelSize, true, {100, 200, 720, 540}},
        {"shrinks keeping its top", {100, 200, 720, 540}, {440, 300}, true, {100, 440, 440, 300}},
        {"pushed back from the right edge", {1000, 200, 440, 540}, expandedPanelSize, true, {712, 200, 720, 540}},
        {"pushed up from the bottom", {100, 0, 440, 300}, panelSize, true, {100, 8, 440, 540}},
        {"no screen: not clamped", {3000, 200, 440, 540}, expandedPanelSize, false, {3000, 200, 720, 540}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(pinnedResize(c.old, c.size, c.clampToScreen ? &visible : nullptr), c.want);
    }
}

TEST(WindowPlacement, SessionWindowsCascadeAndStayOnScreen) {
    const QRectF visible(0, 0, 1440, 875);
    const QRectF spot(600, 500, 10, 10);
    struct Case {
        const char* name;
        QRectF anchor;
        int open;
        QRectF want;
        QRectF screen = QRectF(0, 0, 1440, 875);
    };
    const Case cases[] = {
        {"centred on the anchor", spot, 0, {605 - 222, 505 - 322, 444, 644}},
        {"second 26 right and lower", spot, 1, {605 - 222 + 26, 505 - 322 - 26, 444, 644}},
        {"third", spot, 2, {605 - 222 + 52, 505 - 322 - 52, 444, 644}},
        {"right edge: right side at maxX + 4", {1430, 500, 0, 0}, 0, {1440 - 440, 500 - 322, 444, 644}},
        {"left edge: left side at minX - 4", {5, 500, 0, 0}, 0, {-4, 500 - 322, 444, 644}},
        {"bottom edge", {600, 10, 0, 0}, 0, {600 - 222, -4, 444, 644}},
        {"top edge", {600, 870, 0, 0}, 0, {600 - 222, 875 - 640, 444, 644}},
        // 1366 × 768 at 150 % above a 20 px bar: as high as the frame, and within it.
        {"a laptop's screen", {455, 300, 0, 0}, 0, {455 - 222, 20, 444, 478}, {0, 20, 910.5, 478}},
        {"a second window there stays inside", {455, 300, 0, 0}, 1, {455 - 222 + 26, 20, 444, 478},
         {0, 20, 910.5, 478}},
        {"tiny screen", {50, 50, 0, 0}, 0, {0, 0, 100, 100}, {0, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(sessionWindowFrame(c.anchor, c.open, c.screen), c.want);
    }
    // Pulled back from the right edge, the window grows from its right side.
    const QRectF anchor(1430, 500, 0, 0);
    const QPointF origin = sessionWindowOrigin(anchor, sessionWindowFrame(anchor, 0, visible));
    EXPECT_NEAR(origin.x(), 430.0 / 444, 1e-9);
    EXPECT_NEAR(origin.y(), 0.5, 1e-9);
    EXPECT_EQ(sessionWindowOrigin(QRectF(5000, -5000, 0, 0), QRectF(0, 0, 444, 644)), QPointF(1, 1));
}

TEST(WindowPlacement, ChipFlipsNearTheRightAndBottomEdges) {
    const QRectF visible(0, 0, 1440, 875);
    struct Case {
        const char* name;
        QPointF pointer;
        int entries;
        QRectF want;
    };
    const Case cases[] = {
        {"right of and below", {500, 500}, 1, {522, 446, 320, 48}},
        {"two entries are wider", {500, 500}, 2, {522, 446, 330, 48}},
        {"left of the pointer near the right edge", {1200, 500}, 1, {1200 - 320 - 12, 446, 320, 48}},
        {"above the pointer near the bottom", {500, 40}, 1, {522, 54, 320, 48}},
        {"both near the bottom-right corner", {1300, 20}, 2, {1300 - 330 - 12, 34, 330, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(chipFrame(c.pointer, c.entries, visible), c.want);
    }
}

// The panel under a tray at the top right, and a chip near it, move below
// xfce4-notifyd's notifications in that corner (420 × 180 of a 1440 × 875
// frame: y 695 to 875); in a bottom corner, above them; beside the middle of
// the screen, to the side their centre is on; elsewhere, and without a
// place, they stay. An offset moves the notifications in from the edges.
// One too tall to pass them goes beside them; one that would leave the
// frame either way stays.
TEST(WindowPlacement, ThePanelAndTheChipKeepClearOfTheNotifications) {
    const QRectF panel(1440 - 12 - 440, 875 - 12 - 540, 440, 540);
    const QRectF chip(1100, 800, 320, 48);
    using C = NotificationCorner;
    using P = NotificationPlace;
    struct Case {
        const char* name;
        QRectF frame;
        std::optional<P> place;
        QRectF want;
        std::vector<QRectF> onScreen = {};
        QRectF visible = QRectF(0, 0, 1440, 875);
    };
    const Case cases[] = {
        {"the panel, top right", panel, P{C::topRight, {}}, {988, 695 - 8 - 540, 440, 540}},
        {"the chip, top right", chip, P{C::topRight, {}}, {1100, 695 - 8 - 48, 320, 48}},
        {"the chip, top centre", {600, 800, 320, 48}, P{C::top, {}}, {600, 695 - 8 - 48, 320, 48}},
        {"the chip, bottom left", {100, 20, 320, 48}, P{C::bottomLeft, {}}, {100, 180 + 8, 320, 48}},
        {"the panel, the other corner", panel, P{C::topLeft, {}}, panel},
        {"no place known", panel, std::nullopt, panel},
        // 2560x1440 at 200 % with a panel of 40 at the foot: no room below them, room beside.
        {"the panel on a small screen, top right", {1280 - 12 - 440, 40 + 12, 440, 540}, P{C::topRight, {}},
         {1280 - 420 - 8 - 440, 52, 440, 540}, {}, {0, 40, 1280, 680}},
        {"the panel on a small screen, top left", {12, 52, 440, 540}, P{C::topLeft, {}}, {420 + 8, 52, 440, 540}, {},
         {0, 40, 1280, 680}},
        {"no room below or beside", {300, 100, 1100, 775}, P{C::topRight, {}}, {300, 100, 1100, 775}},
        // 300 down from the top: y 395 to 575.
        {"the chip above notifications moved down", chip, P{C::topRight, {10, 300}}, chip},
        {"the chip on notifications moved down", {1100, 500, 320, 48}, P{C::topRight, {10, 300}},
         {1100, 395 - 8 - 48, 320, 48}},
        {"the chip beside notifications moved in", {1100, 800, 320, 48}, P{C::topRight, {500, 0}},
         {1100, 800, 320, 48}},
        // The middle of the right edge: y 347.5 to 527.5.
        {"the chip on the upper half, right middle", {1100, 500, 320, 48}, P{C::right, {}}, {1100, 527.5 + 8, 320, 48}},
        {"the chip on the lower half, right middle", {1100, 360, 320, 48}, P{C::right, {}},
         {1100, 347.5 - 8 - 48, 320, 48}},
        {"the chip at the centre", {600, 420, 320, 48}, P{C::centre, {}}, {600, 527.5 + 8, 320, 48}},
        // Notifications as large as they show: two of 300 stacked at the bottom right.
        {"the chip under notifications taller than the room", {1100, 250, 320, 48}, P{C::bottomRight, {}},
         {1100, 610 + 8, 320, 48}, {{1134, 10, 300, 300}, {1134, 310, 300, 300}}},
        {"the chip clear of the room, on a notification shown", {1100, 500, 320, 48}, P{C::topRight, {}},
         {1100, 480 - 8 - 48, 320, 48}, {{1000, 480, 430, 395}}},
        {"a notification on another screen", chip, P{C::bottomRight, {}}, chip, {{1500, 700, 300, 200}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRect(clearOfNotifications(c.frame, c.visible, c.place, c.onScreen), c.want);
    }
}

TEST(WindowPlacement, GlowSurroundsTheCursorImage) {
    // A 24×24 arrow with its hot spot at (4, 2), pointer at (300, 400): the
    // image's top edge is 2 above the pointer.
    expectRect(glowFrame({300, 400}, {24, 24}, {4, 2}), {296 - 18, 378 - 18, 24 + 36, 24 + 36});
}

TEST(WindowPlacement, IntroGeometry) {
    // Pointer 10 in from the panel card's left edge: the face is held 46 inside,
    // the pointer keeps its real place.
    const QRectF card(500, 100, 440, 540);
    const auto intro = panelIntro({510, 600}, card);
    EXPECT_EQ(intro.pointer, QPointF(10, 40));
    EXPECT_EQ(intro.face, QRectF(4, 4, 84, 84));
    EXPECT_EQ(spotlightIntro().pointer, QPointF(64.8, 144));
    EXPECT_EQ(stillIntro().face, QRectF(12, 10, 32, 32));
}

TEST(WindowPlacement, PreviewBoxFitsEightyPercentWithAMinimum) {
    const QRectF visible(0, 0, 1440, 900);
    EXPECT_EQ(PreviewLayout::box(visible, {4000, 3000}), QSizeF(960, 720));
    EXPECT_EQ(PreviewLayout::box(visible, {40, 30}), QSizeF(160, 120));
    EXPECT_EQ(PreviewLayout::box(visible, {800, 600}), QSizeF(800, 600));
}

}  // namespace quillaro::app
