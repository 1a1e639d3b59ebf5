/*
 * Checks the geometry and colours the mascot is drawn from, without painting anything.
 * MascotArt::layout turns a definition into a body path, capsules, a scale k and a vertical
 * centre; the first tests work through how the nodes change these. The others cover corner
 * rounding, the parsing of colour texts, the blending of two colours and the body paints that
 * MascotBody makes from a tint or as plain ink.
 */
#include "app/mascot/mascot_art.h"

#include <gtest/gtest.h>

#include "app/mascot/mascot_body.h"
#include "core/avatar/avatar_library.h"

namespace quillaro::app {

namespace {

using quillaro::AvatarDefinition;

// Returns a fresh definition by value, so a test may change its own without touching another's.
AvatarDefinition builtIn() { return quillaro::AvatarLibrary::load(std::nullopt); }

// Channels are compared with a tolerance because QColor rounds what it stores; alpha must be
// exactly opaque.
void expectRgb(const QColor& color, double r, double g, double b, double tolerance = 1e-3) {
    EXPECT_NEAR(color.redF(), r, tolerance);
    EXPECT_NEAR(color.greenF(), g, tolerance);
    EXPECT_NEAR(color.blueF(), b, tolerance);
    EXPECT_EQ(color.alphaF(), 1.0f);
}

TEST(MascotArtLayout, BuiltInFigureFitsItsNumbers) {
    const auto layout = MascotArt::layout(builtIn());
    EXPECT_NEAR(layout.body.boundingRect().top(), -80.76, 0.01);
    ASSERT_EQ(layout.capsules.size(), 1u);
    EXPECT_NEAR(layout.capsules[0].centerY, -114.66, 0.01);
    EXPECT_DOUBLE_EQ(layout.bottom, 132.5);
    // The scale fits the figure's larger side into 100 units. The capsule's centre and the body's
    // top put its upper end at about -160.56, so the height is 132.5 + 160.56 = 293.06 and k is
    // 100 / 293.06 = 0.3412.
    EXPECT_NEAR(layout.k, 0.3412, 0.0001);
    EXPECT_NEAR(layout.centerY, -14.03, 0.01);
    // The body spans the triangle's width and height, its base flat at H/2.
    const QRectF bounds = layout.body.boundingRect();
    EXPECT_NEAR(bounds.bottom(), 132.5, 1e-6);
    // Rounding the corners cuts the triangle's tips, so the body is narrower than its nominal 250.
    EXPECT_LT(bounds.width(), 250);
    EXPECT_GT(bounds.width(), 200);
    EXPECT_NEAR(bounds.center().x(), 0, 0.01);
}

TEST(MascotArtLayout, NodesDecideTheFigureTopOnlyWhenTheyReachHigher) {
    AvatarDefinition definition = builtIn();
    definition.body.nodes.clear();
    auto bare = MascotArt::layout(definition);
    const double minY = bare.body.boundingRect().top();
    EXPECT_TRUE(bare.capsules.empty());
    // Without nodes the body is about 132.5 + 80.76 = 213.26 high, less than its width, so the
    // width of 250 decides and k is 0.4.
    EXPECT_NEAR(bare.k, 100 / std::max(250.0, 132.5 - minY), 1e-9);
    EXPECT_NEAR(bare.centerY, (132.5 + minY) / 2, 1e-9);

    // A node no taller than 12 units stays inside the body's top.
    definition.body.nodes.push_back({{20, 10}, {}});
    EXPECT_DOUBLE_EQ(MascotArt::layout(definition).k, bare.k);
    definition.body.nodes.push_back({{20, 200}, {5}});
    const auto tall = MascotArt::layout(definition);
    EXPECT_NEAR(tall.capsules[1].centerY, minY + 12 - 100, 1e-9);
    // The node 200 high reaches minY + 12 - 200, about -268.76. The height becomes 401.26, now
    // more than the width, and k drops to about 0.249.
    EXPECT_NEAR(tall.k, 100 / (132.5 - (minY + 12 - 200)), 1e-9);
    EXPECT_LT(tall.centerY, bare.centerY);
    EXPECT_EQ(MascotArt::nodeX(tall.capsules[0].node), 0);  // no position: x 0
    EXPECT_EQ(MascotArt::nodeX(tall.capsules[1].node), 5);
}

TEST(MascotArtBody, SharpCornersStillHaveRadiusOne) {
    const AvatarDefinition::Primary sharp{100, 100, 0, 0};
    const QRectF bounds = MascotArt::bodyPath(sharp).boundingRect();
    // A radius-1 tip sits a little below the sharp apex at −50.
    EXPECT_GT(bounds.top(), -50);
    // The sides lean about 26.6 degrees from the vertical, so a circle of radius 1 fitted between
    // them has its top 1 / sin(26.6) - 1, about 1.24, below the apex: near -48.76.
    EXPECT_LT(bounds.top(), -47);
    EXPECT_NEAR(bounds.bottom(), 50, 1e-9);
    const QRectF round = MascotArt::bodyPath({100, 100, 0.5, 0}).boundingRect();
    EXPECT_GT(round.top(), bounds.top() + 10);
}

TEST(MascotArtColor, ReadsHashSixHexDigitsTheStrictWay) {
    struct Case {
        std::optional<std::string> text;
        std::optional<QRgb> rgb;
    };
    // Spaces and tabs around the text are dropped, but a newline is not. One sign may stand in
    // place of a digit: "+0a0b0" reads as 0x00a0b0, so 0, 160, 176. Minus zero is still zero,
    // while a value below it is refused.
    const Case cases[] = {
        {"#BA3636", qRgb(186, 54, 54)},
        {" \t#ba3636\t", qRgb(186, 54, 54)},
        {"#+0a0b0", qRgb(0, 160, 176)},
        {"#-00000", qRgb(0, 0, 0)},
        {"#-00001", std::nullopt},
        {"ba3636", std::nullopt},
        {"#fff", std::nullopt},
        {"#ba36360", std::nullopt},
        {"#gg0000", std::nullopt},
        {"#0x1234", std::nullopt},
        {"# 12345", std::nullopt},
        {"#ba3636\n", std::nullopt},
        {"#++1234", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto color = MascotArt::color(c.text);
        const std::string label = c.text.value_or("(none)");
        // Has to stop the test on a mismatch, because the expected colour is read below whenever a
        // colour came back.
        ASSERT_EQ(color.has_value(), c.rgb.has_value()) << label;
        if (color) {
            EXPECT_EQ(color->rgba(), *c.rgb) << label;
        }
    }
}

TEST(MascotArtColor, BlendIsUnclampedAndOpaque) {
    const QColor black(Qt::black), white(Qt::white);
    const QColor halfClear = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.3f);
    // Weight 0 gives the first colour's channels but not its alpha of 0.3: the result is opaque.
    expectRgb(MascotArt::blend(halfClear, white, 0), 0.2, 0.4, 0.6);
    expectRgb(MascotArt::blend(halfClear, white, 1), 1, 1, 1);
    expectRgb(MascotArt::blend(black, white, 0.5), 0.5, 0.5, 0.5);
    // Going twice the way from 0 to 1 gives 2, which must not be cut back to 1.
    expectRgb(MascotArt::blend(black, white, 2), 2, 2, 2);
    expectRgb(MascotArt::blend(QColor::fromHsvF(0, 1, 1), black, 0.5), 0.5, 0, 0);
}

TEST(MascotBodyPaint, TintLightensTheTopAndDarkensTheBottom) {
    const MascotBody orange = MascotBody::tinted(QColor::fromRgbF(0.95f, 0.55f, 0.18f));
    // The top is 1.06 times the channel plus 0.05, cut at 1: 0.55 gives 0.633, and 0.95 would give
    // 1.057 and so becomes 1. The bottom is 0.72 times the channel, 0.55 giving 0.396.
    expectRgb(orange.top, 1, 0.633, 0.2408);
    expectRgb(orange.bottom, 0.684, 0.396, 0.1296);
    EXPECT_EQ(orange.sheen, 0.24);
    EXPECT_EQ(orange.rim, QColor(Qt::white));
    EXPECT_EQ(orange.rimAlpha, 0.38);
    const MascotBody white = MascotBody::tinted(Qt::white);
    expectRgb(white.top, 1, 1, 1);
    expectRgb(white.bottom, 0.72, 0.72, 0.72);
    const MascotBody black = MascotBody::tinted(Qt::black);
    // Black shows the added 0.05 alone, since the factor has nothing to act on.
    expectRgb(black.top, 0.05, 0.05, 0.05);
    expectRgb(black.bottom, 0, 0, 0);

    const MascotBody ink = MascotBody::ink();
    expectRgb(ink.top, 0.15, 0.15, 0.15);
    expectRgb(ink.bottom, 0.05, 0.05, 0.05);
    EXPECT_EQ(ink.sheen, 0.12);
    // Ink has no rim of its own, which leaves the choice of rim to the frame that uses it.
    EXPECT_FALSE(ink.rim);
}

}  // namespace

}  // namespace quillaro::app
