/*
 * Checks the switch's look, knob position and press handling against a manually advanced clock, so
 * that animations stop at exact moments. A test changes the state by mouse or by setChecked(),
 * moves time with settle() or advance(), and only then reads knobRect(); read earlier, the knob
 * would still be on its way.
 */
#include "app/kit/qv_switch.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "app_support/golden.h"
#include "control_support.h"

namespace quillaro::app {

namespace {

using quillaro::ManualClock;

TEST(QVSwitch, OnOffAndHeldAsDrawn) {
    ManualClock clock(10);
    QVSwitch off(false, nullptr, &clock), on(true, nullptr, &clock);
    EXPECT_EQ(off.size(), QSize(28, 16));
    EXPECT_TRUE(matchesGoldens(off, "kit", "switch_off"));
    EXPECT_TRUE(matchesGoldens(on, "kit", "switch_on"));
    EXPECT_EQ(off.knobRect(), QRectF(2, 2.5, 11, 11));
    // The knob keeps a 2 px gap at either end: 28 - 2 - 11 = 15. Held, its centre goes from 20.5
    // to 19.
    EXPECT_EQ(on.knobRect(), QRectF(15, 2.5, 11, 11));

    QTest::mousePress(&on, Qt::LeftButton, {}, QPoint(20, 8));
    settle(clock);
    // Held: the knob's frame is 18 wide, the circle 12 across, 1.5 px nearer the middle.
    EXPECT_EQ(on.knobRect(), QRectF(13, 2, 12, 12));
    EXPECT_TRUE(matchesGoldens(on, "kit", "switch_on_held"));
}

TEST(QVSwitch, AClickFlipsOnceAndEveryChangeSlidesTheKnob) {
    ManualClock clock(10);
    QVSwitch toggle(false, nullptr, &clock);
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggle.accessibleDescription(), "On");
    settle(clock);
    EXPECT_EQ(toggle.knobRect().x(), 15);
    EXPECT_FALSE(toggle.held()) << "the knob shrank back on release";

    toggle.setChecked(false);  // changed by the owner: the same slide
    EXPECT_EQ(toggle.accessibleDescription(), "Off");
    clock.advance(0.1);  // the snappy spring, 58 % of the way
    // The travel is 15 - 2 = 13 px, so the knob should be near 15 - 7.59 = 7.41.
    EXPECT_NEAR(toggle.knobRect().x(), 15 - 13 * 0.584023, 0.01);
    settle(clock);
    EXPECT_EQ(toggle.knobRect().x(), 2);
}

TEST(QVSwitch, AReleaseOutsideStillEndsThePress) {
    ManualClock clock(10);
    QWidget window;
    auto* toggle = new QVSwitch(false, &window, &clock);
    window.resize(100, 40);
    window.show();
    QTest::mousePress(toggle, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(toggle->held());
    // The point is in the switch's own coordinates and lies beyond its 28×16 area.
    QTest::mouseRelease(toggle, Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_FALSE(toggle->held());
    EXPECT_FALSE(toggle->isChecked()) << "released off the switch: no flip";
}

}  // namespace

}  // namespace quillaro::app
