/*
 * Follows the usage meter from figures to pixels. A platform's usage becomes a fraction, and the
 * fraction gives a colour and, with the bar's size, a fill width. A table checks those steps as
 * plain functions, then the painter's result is read from an image, and last a meter widget is
 * stepped on a manual clock. Having no fraction is a case of its own, which leaves the track bare.
 */
#include "app/popup/usage_meter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

#include "app/look/palette.h"

namespace quillaro::app {
namespace {

PlatformUsage limit(double percent) {
    PlatformUsage usage;
    usage.limitPercent = percent;
    return usage;
}

// Leaves limitPercent unset, so the fraction has to come from tokens over peak: 30 of 40 gives
// 0.75.
PlatformUsage fiveHours(int64_t tokens, int64_t peak) {
    PlatformUsage usage;
    usage.tokens5h = tokens;
    usage.peak5h = peak;
    return usage;
}

TEST(UsageMeter, ColoursAndWidthsFollowTheUsedShare) {
    constexpr double w = 27, h = 2.25;
    struct Case {
        PlatformUsage usage;
        std::optional<double> fraction;
        QColor color;
        double width;
    };
    const Case cases[] = {
        {limit(104), 1.0, Palette::red(), w},           // over the limit: full and red
        {limit(85), 0.85, Palette::red(), 0.85 * w},    // red from 0.85
        {limit(84.9), 0.849, Palette::amber(), 0.849 * w},
        {limit(60), 0.6, Palette::amber(), 0.6 * w},    // amber from 0.6
        {limit(59.9), 0.599, Palette::green(), 0.599 * w},
        {limit(-5), 0.0, Palette::green(), h},          // below zero: a green dot
        {fiveHours(30, 40), 0.75, Palette::amber(), 0.75 * w},  // no limit: against the busiest five hours
        {fiveHours(500, 0), std::nullopt, Palette::green(), 0},  // nothing to compare with: the track only
        {limit(std::numeric_limits<double>::quiet_NaN()), std::nullopt, Palette::green(), 0},
    };
    for (const Case& c : cases) {
        const auto fraction = usageFraction(c.usage);
        // An assert, because the lines below dereference both optionals.
        ASSERT_EQ(fraction.has_value(), c.fraction.has_value()) << c.usage.limitPercent.value_or(-1);
        EXPECT_EQ(usageColor(fraction), c.color) << fraction.value_or(-1);
        // Without a fraction only the colour is compared; the width of 0 in those rows is not
        // read.
        if (!fraction) continue;
        EXPECT_NEAR(*fraction, *c.fraction, 1e-9);
        EXPECT_NEAR(UsageMeter::fillWidth(w, h, UsageMeter::share(*fraction)), c.width, 1e-9);
    }
    EXPECT_EQ(UsageMeter::fillWidth(w, h, 0), h) << "before the grow-in: a round dot";
}

// The painted bar: the fill's colour reaches as far as its share.
TEST(UsageMeter, PaintsTheFillOverTheTrack) {
    QImage image(100, 10, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](std::optional<double> fraction) {
        // Cleared before each paint, so that no colour left by the last call can pass for this
        // one's.
        image.fill(Qt::transparent);
        QPainter p(&image);
        UsageMeter::paint(p, QRectF(0, 0, 100, 10), fraction, fraction ? UsageMeter::share(*fraction) : 0, Qt::black);
    };
    // Goes in above 1, without usageFraction to cap it first.
    paint(1.04);
    EXPECT_EQ(image.pixel(95, 5), Palette::red().rgb());
    // The dot is as wide as the bar is high, 10 here, so x 5 is its middle and x 50 lies well past
    // it.
    paint(0.0);
    EXPECT_EQ(image.pixel(5, 5), Palette::green().rgb()) << "the dot";
    EXPECT_EQ(image.pixel(50, 5), QColor(Qt::black).rgb()) << "the rest is track";
    paint(std::nullopt);
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::black).rgb());
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {
namespace {

// On screen the fill grows in from a dot after 0.2 s and then springs to each new figure.
TEST(UsageMeter, GrowsInFromADotWhenShown) {
    ManualClock clock;
    UsageMeter meter(10, nullptr, &clock);
    meter.setAttribute(Qt::WA_DontShowOnScreen);
    meter.resize(100, 10);
    meter.setTrack(Qt::black);
    meter.setUsage(limit(104));
    meter.show();
    // Each grab draws the meter anew at the clock's present time, so no event loop has to run
    // between steps.
    const auto at = [&](int x) { return meter.grab().toImage().pixel(x, 5); };
    EXPECT_EQ(at(5), Palette::red().rgb()) << "the dot";
    EXPECT_EQ(at(95), QColor(Qt::black).rgb());
    clock.advance(0.2);
    EXPECT_EQ(at(95), QColor(Qt::black).rgb()) << "still waiting";
    clock.advance(3);
    EXPECT_EQ(at(95), Palette::red().rgb()) << "full and red";
    meter.setUsage(limit(-5));
    clock.advance(3);
    EXPECT_EQ(at(5), Palette::green().rgb()) << "back to a green dot";
    EXPECT_EQ(at(50), QColor(Qt::black).rgb());
}

}  // namespace
}  // namespace quillaro::app
