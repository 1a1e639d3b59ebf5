/*
 * Opens the avatar gallery window on loaded avatar definitions and checks its cells, their order
 * and names, its golden picture and its scrolling. A gallery gets its player from the test and its
 * clock and gate from the fixture, all as pointers, so these must exist before the window and
 * outlive it. Cells are found by type with findChildren, StillMascot for faces and Mascot for
 * animations, so replacing either class changes the counts.
 */
#include "app/mascot/avatar_gallery.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>

#include "app/look/motion_gate.h"
#include "app/mascot/still_mascot.h"
#include "app_support/golden.h"
#include "core/avatar/avatar_library.h"
#include "core/base/clock.h"

namespace quillaro::app {

namespace {

using quillaro::AvatarDefinition;
using quillaro::AvatarPlayer;

class Gallery : public ::testing::Test {
protected:
    Mascot::Sources sources(const AvatarPlayer& player) { return {&player, &clock_, &gate_}; }

    quillaro::ManualClock clock_{2000};
    // The callback answers false for any widget, and the mascots are still expected to animate
    // under this gate once the window is exposed.
    MotionGate gate_{[](const QWidget&) { return false; }, 50};
};

TEST_F(Gallery, OpensWithOneLiveCellPerFaceAndAnimation) {
    const AvatarPlayer player(quillaro::AvatarLibrary::load(std::nullopt));
    AvatarGallery gallery(sources(player));
    EXPECT_EQ(gallery.windowTitle(), QStringLiteral("Quillaro avatar"));
    EXPECT_EQ(gallery.height(), 640);
    gallery.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gallery));
    // Every column, the seventh too, shows whole.
    const QWidget* viewport = gallery.findChild<QScrollArea*>()->viewport();
    for (const QWidget* figure : gallery.findChildren<StillMascot*>()) {
        // Cells live on the scrolled page, so a cell's corner is mapped into the viewport before
        // the right edges are compared.
        const QRect cell(figure->parentWidget()->mapTo(viewport, QPoint()), figure->parentWidget()->size());
        EXPECT_LE(cell.right(), viewport->rect().right()) << figure->parentWidget()->x();
    }

    const auto faces = gallery.findChildren<StillMascot*>();
    const auto animations = gallery.findChildren<Mascot*>();
    EXPECT_EQ(faces.size(), 28);
    ASSERT_EQ(animations.size(), 23);
    for (const Mascot* face : animations) EXPECT_TRUE(face->isAnimating());

    // Each cell's name sits under its figure, faces first in the definition's order.
    QStringList names;
    // The order of the labels matters below: 28 face names at 0 to 27, the headline without a
    // tooltip at 28, then the animation names from 29 on.
    for (const QLabel* label : gallery.findChildren<QLabel*>()) names << label->toolTip();
    EXPECT_EQ(names.first(), QString::fromStdString(player.definition().expressionOrder.front()));
    EXPECT_EQ(names.at(28), QString());  // the headline "Animations"
    EXPECT_EQ(names.at(29), QStringLiteral("sleeping"));
    EXPECT_EQ(names.last(), QStringLiteral("celebrate"));
    // The page's ground reaches the window's right edge: no scroll bar's strip stands there.
    const QImage shown = renderAt(gallery, 1);
    int strip = 0;
    // Looks at the rightmost 16 columns over the full height; a single pixel off the ground colour
    // fails the check.
    for (int x = shown.width() - 16; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y) strip += shown.pixel(x, y) != QColor::fromRgbF(0.96f, 0.96f, 0.96f).rgb();
    EXPECT_EQ(strip, 0);
    EXPECT_TRUE(matchesGolden(shown, QStringLiteral("mascot"), QStringLiteral("gallery")));

    // The wheel still scrolls the page down to its last animations.
    QScrollArea* scroll = gallery.findChild<QScrollArea*>();
    // One wheel notch downwards, given as an angle only. sendEvent delivers it before returning,
    // so the scroll bar can be read at once.
    QWheelEvent wheel(QPointF(400, 300), scroll->viewport()->mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

// The cycle is five long: index 6 lands on 6 - 5 = 1 and shares its tint, while 0, 5 and 10 have
// none.
TEST_F(Gallery, TintsCycleNoneThenTheFourAgents) {
    EXPECT_FALSE(AvatarGallery::tintFor(0));
    EXPECT_FALSE(AvatarGallery::tintFor(5));
    EXPECT_FALSE(AvatarGallery::tintFor(10));
    EXPECT_EQ(AvatarGallery::tintFor(1), QColor::fromRgbF(0.95f, 0.55f, 0.18f));
    EXPECT_EQ(AvatarGallery::tintFor(4), QColor::fromRgbF(0.16f, 0.7f, 0.64f));
    EXPECT_EQ(AvatarGallery::tintFor(6), AvatarGallery::tintFor(1));
}

TEST_F(Gallery, OrderNamingMissingOrRepeatedFacesGivesOneCellPerListing) {
    AvatarDefinition definition = quillaro::AvatarLibrary::load(std::nullopt);
    // Neither the unknown name nor the repeat is dropped, so three listings make three cells.
    definition.expressionOrder = {"neutral", "no such face", "neutral"};
    const AvatarPlayer player(definition);
    AvatarGallery gallery(sources(player));
    EXPECT_EQ(gallery.findChildren<StillMascot*>().size(), 3);

    definition.expressionOrder.clear();
    const AvatarPlayer empty(definition);
    AvatarGallery bare(sources(empty));
    EXPECT_EQ(bare.findChildren<StillMascot*>().size(), 0);
    // An empty order takes away the faces only; the animation cells do not depend on it.
    EXPECT_EQ(bare.findChildren<Mascot*>().size(), 23);
}

}  // namespace

}  // namespace quillaro::app
