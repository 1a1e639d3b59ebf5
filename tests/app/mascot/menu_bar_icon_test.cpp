#include "app/mascot/menu_bar_icon.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/look/palette.h"
#include "app_support/golden.h"
#include "app_support/panel_contrast.h"
#include "core/avatar/avatar_library.h"
#include "core/avatar/avatar_player.h"

namespace quillaro::app {

namespace {

using quillaro::AvatarDefinition;
using quillaro::AvatarPlayer;

AvatarDefinition builtIn() { return quillaro::AvatarLibrary::load(std::nullopt); }

// A tray's colour is unknown: the mascot shows as clearly on a dark panel as
// on a light one.
TEST(MenuBarIcon, ReadsOnLightAndDarkPanelsAlike) {
    const AvatarPlayer player(builtIn());
    for (const int side : {16, 22, 44}) {
        const QImage picture = MenuBarIcon::image(player, {}, side, 1);
        ASSERT_EQ(picture.size(), QSize(side, side));
        EXPECT_TRUE(quillaro::testing::readsOnDarkAndLightPanels(picture)) << side << " px";
    }
}

TEST(MenuBarIcon, TheSizesATrayAsksForAndTheRatioOfEach) {
    const AvatarPlayer player(builtIn());
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage picture = MenuBarIcon::image(player, {true, 3}, 22, ratio);
        EXPECT_EQ(picture.size(), QSize(22, 22) * ratio);
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
    }
    const QList<QSize> sizes = MenuBarIcon::icon(player, {}).availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(22, 22)));
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
}

// How many rows of the picture the badge's digits take: the rows where
// something dark stands between the amber badge's left and right edges.
int digitRows(const QImage& picture) {
    const auto amber = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return c.alpha() > 200 && c.red() > 200 && c.green() > 140 && c.blue() < 120;
    };
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < picture.width(); ++x)
            if (amber(x, y)) {
                if (left < 0) left = x;
                right = x;
            }
        bool dark = false;
        for (int x = left + 1; left >= 0 && x < right; ++x)
            dark = dark || picture.pixelColor(x, y).lightnessF() < 0.45;
        rows += dark;
    }
    return rows;
}

// A tray gives its icon a size of its own (16 to 24 pixels on most panels,
// 20 on one at 1.5 times): the picture is drawn for that size, and the
// count's digits stand at least 7 pixels tall on those small icons, and a
// quarter of a large one.
TEST(MenuBarIcon, TheCountReadsAtEverySizeATrayGives) {
    const AvatarPlayer player(builtIn());
    for (const int count : {3, 12})
        for (const int side : {16, 20, 22, 24, 32, 48}) {
            SCOPED_TRACE(::testing::Message() << count << " at " << side << " px");
            const MenuBarIcon::Look look{true, count};
            const QImage picture = MenuBarIcon::icon(player, look).pixmap(QSize(side, side)).toImage();
            ASSERT_EQ(picture.size(), QSize(side, side));
            EXPECT_TRUE(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                        MenuBarIcon::image(player, look, side, 1))
                << "drawn for another size and scaled";
            EXPECT_GE(digitRows(picture), side <= 24 ? 7 : side / 4 - 1);
        }
}

TEST(MenuBarIcon, OverridesWithoutTheSurprisedFaceOrANodePositionStillDraw) {
    AvatarDefinition lacking = builtIn();
    lacking.expressions.erase("surprised-wide-left");
    lacking.body.nodes[0].position.clear();
    AvatarDefinition explicitFallback = builtIn();
    explicitFallback.expressions["surprised-wide-left"] = explicitFallback.expressions.at("neutral");
    explicitFallback.body.nodes[0].position = {0};
    const MenuBarIcon::Look attention{true, 0};
    EXPECT_EQ(MenuBarIcon::image(AvatarPlayer(lacking), attention, 22, 2),
              MenuBarIcon::image(AvatarPlayer(explicitFallback), attention, 22, 2));
}

TEST(MenuBarIcon, PlainAndAttentionMatchTheirGoldens) {
    const AvatarPlayer player(builtIn());
    struct Case {
        const char* name;
        MenuBarIcon::Look look;
        std::vector<QRectF> digits = {};  // the badge's digits, read exactly
    };
    const Case cases[] = {{"tray-plain", {}},
                          {"tray-attention", {true, 0}},
                          {"tray-attention-count", {true, 3}, {QRectF(13, 2, 5, 8)}},
                          {"tray-attention-many", {true, 12}, {QRectF(6, 2, 12, 8)}}};
    for (const auto& c : cases) {
        const GoldenTolerance tolerance{.probes = c.digits};
        EXPECT_TRUE(matchesGolden(MenuBarIcon::image(player, c.look, 22, 1), QStringLiteral("mascot"),
                                  QLatin1String(c.name), tolerance));
        EXPECT_TRUE(matchesGolden(MenuBarIcon::image(player, c.look, 22, 2), QStringLiteral("mascot"),
                                  QLatin1String(c.name) + QStringLiteral("@2x"), tolerance));
    }
}

}  // namespace

// How much of the mascot's dark body a picture shows, in pixels.
int bodyInk(const QImage& picture) {
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            ink += c.alphaF() > 0.9 && c.lightnessF() < 0.3;
        }
    return ink;
}

// Beside a one-digit count's badge the mascot keeps most of its body in
// sight: 55 % on the smallest icons a tray gives, 60 % on a slot of 22 or 24
// pixels, where it stands three quarters of the icon tall.
TEST(MenuBarIcon, BesideAOneDigitCountTheMascotKeepsItsSize) {
    const AvatarPlayer player(builtIn());
    const struct {
        int side;
        int percent;
    } cases[] = {{16, 55}, {20, 55}, {22, 60}, {24, 60}};
    for (const auto& c : cases) {
        const int alone = bodyInk(MenuBarIcon::image(player, {true, 0}, c.side, 1));
        const int beside = bodyInk(MenuBarIcon::image(player, {true, 3}, c.side, 1));
        EXPECT_GE(beside * 100, alone * c.percent) << c.side << " px: " << beside << " of " << alone;
    }
}

TEST(MenuBarIcon, TheCountsBadgeLeavesTheHeadInSight) {
    // A count moves the figure to the bottom left, its head clear of a round
    // badge's ring, and under a wide badge's lower left corner: there the
    // middle of its head shows the dark body, not the amber badge.
    const AvatarPlayer player(builtIn());
    const struct {
        int count;
        QPoint head;  // at ratio 2
    } cases[] = {{3, {15, 14}}, {12, {13, 20}}};
    for (const auto& c : cases) {
        const QImage icon = MenuBarIcon::image(player, {true, c.count}, 22, 2);
        const QColor seen = icon.pixelColor(c.head);
        EXPECT_LT(seen.lightnessF(), 0.3) << c.count << ": " << seen.name().toStdString();
        EXPECT_GT(seen.alphaF(), 0.9) << c.count;
    }
}

}  // namespace quillaro::app
