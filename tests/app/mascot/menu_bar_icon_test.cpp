#include "app/mascot/menu_bar_icon.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "app/look/palette.h"
#include "app_support/golden.h"
#include "core/avatar/avatar_library.h"
#include "core/avatar/avatar_player.h"

namespace {

using quillaro::AvatarDefinition;
using quillaro::AvatarPlayer;

AvatarDefinition builtIn() { return quillaro::AvatarLibrary::load(std::nullopt); }

// The picture as a tray of this colour shows it.
QImage onPanel(const QImage& picture, const QColor& panel) {
    QImage out(picture.size(), QImage::Format_ARGB32);
    out.fill(panel);
    QPainter(&out).drawImage(QPoint(0, 0), picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return out;
}

// Pixels that stand out from the panel: their lightness differs by a third or more.
int standingOut(const QImage& shown, const QColor& panel) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (std::abs(QColor(shown.pixel(x, y)).lightnessF() - panel.lightnessF()) >= 0.33) ++count;
    return count;
}

// A tray's colour is unknown: the mascot shows as clearly on a dark panel as
// on a light one — a picture in one ink would vanish on one of them.
TEST(MenuBarIcon, ReadsOnLightAndDarkPanelsAlike) {
    const AvatarPlayer player(builtIn());
    for (const int side : {16, 22, 44}) {
        const QImage picture = MenuBarIcon::image(player, {}, side, 1);
        ASSERT_EQ(picture.size(), QSize(side, side));
        int painted = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) painted += qAlpha(picture.pixel(x, y)) > 128;
        ASSERT_GT(painted, side * side / 5);
        for (const QColor panel : {QColor(0x24, 0x24, 0x24), QColor(0x3c, 0x3c, 0x46), QColor(0xf2, 0xf2, 0xf2),
                                   QColor(0xd8, 0xdc, 0xe0)}) {
            EXPECT_GT(standingOut(onPanel(picture, panel), panel), painted / 3)
                << side << " px on " << panel.name().toStdString();
        }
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
    };
    const Case cases[] = {{"tray-plain", {}}, {"tray-attention", {true, 0}}, {"tray-attention-count", {true, 3}},
                          {"tray-attention-many", {true, 12}}};
    for (const auto& c : cases) {
        EXPECT_TRUE(matchesGolden(MenuBarIcon::image(player, c.look, 22, 1), QStringLiteral("mascot"),
                                  QLatin1String(c.name)));
        EXPECT_TRUE(matchesGolden(MenuBarIcon::image(player, c.look, 22, 2), QStringLiteral("mascot"),
                                  QLatin1String(c.name) + QStringLiteral("@2x")));
    }
}

}  // namespace
