#include "app/mascot/menu_bar_icon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/mascot/mascot_art.h"
#include "app_support/golden.h"
#include "core/avatar/avatar_library.h"
#include "core/avatar/avatar_player.h"

namespace {

using quillaro::AvatarDefinition;
using quillaro::AvatarPlayer;

AvatarDefinition builtIn() { return quillaro::AvatarLibrary::load(std::nullopt); }

int alphaAt(const QImage& image, QPointF logical) {
    return qAlpha(image.pixel((logical * image.devicePixelRatio()).toPoint()));
}

TEST(MenuBarIcon, BuiltInSizesAre16And20By18) {
    const AvatarPlayer player(builtIn());
    EXPECT_EQ(MenuBarIcon::size(player, {}), QSize(16, 18));
    EXPECT_EQ(MenuBarIcon::size(player, {true, 0, Qt::black}), QSize(20, 18));
    EXPECT_EQ(MenuBarIcon::size(player, {true, 3, Qt::black}), QSize(20, 18));
    EXPECT_GT(MenuBarIcon::size(player, {true, 12, Qt::black}).width(), 20);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage plain = MenuBarIcon::image(player, {}, ratio);
        EXPECT_EQ(plain.size(), QSize(16, 18) * ratio);
        EXPECT_EQ(plain.devicePixelRatio(), ratio);
    }
}

TEST(MenuBarIcon, WithoutNodesTheBodyAloneSetsTheScale) {
    AvatarDefinition definition = builtIn();
    definition.body.nodes.clear();
    const double minY = MascotArt::bodyPath(definition.body.primary).controlPointRect().top();
    const double s = 17 / (265.0 / 2 - minY);
    const AvatarPlayer player(definition);
    EXPECT_EQ(MenuBarIcon::size(player, {}).width(), 1 + int(std::ceil(250 * s)));
    EXPECT_EQ(MenuBarIcon::size(player, {true, 0, Qt::black}).width(), MenuBarIcon::size(player, {}).width() + 4);
}

TEST(MenuBarIcon, EyesAreHolesAndTheAttentionDotSitsTopRight) {
    const AvatarPlayer player(builtIn());
    const QImage plain = MenuBarIcon::image(player, {}, 2);
    // Figure coordinates of the neutral left eye's centre, in the image.
    const auto& definition = player.definition();
    const double minY = MascotArt::bodyPath(definition.body.primary).controlPointRect().top();
    const double top = minY + 12 - definition.body.nodes[0].surface.height;
    const double s = 17 / (265.0 / 2 - top);
    const auto neutral = player.poseOf("neutral");
    const QPointF eye(0.5 + 250 * s / 2 + s * (-neutral.spacing / 2 + neutral.left.x),
                      0.5 + s * (0.14 * 265 + neutral.left.y - top));
    EXPECT_EQ(alphaAt(plain, eye), 0);
    EXPECT_EQ(alphaAt(plain, eye + QPointF(0, 3)), 255);  // the body below the eye
    EXPECT_EQ(alphaAt(plain, {8, 16}), 255);
    EXPECT_EQ(alphaAt(plain, {0.2, 0.2}), 0);

    const QImage dot = MenuBarIcon::image(player, {true, 0, Qt::black}, 2);
    EXPECT_EQ(alphaAt(dot, {17, 3}), 255);  // the dot's centre: width − 3, 3
    EXPECT_EQ(alphaAt(dot, {19.9, 3}), 0);
    EXPECT_EQ(alphaAt(dot, {17, 5.9}), 0);
}

TEST(MenuBarIcon, OverridesWithoutTheSurprisedFaceOrANodePositionStillDraw) {
    AvatarDefinition lacking = builtIn();
    lacking.expressions.erase("surprised-wide-left");
    lacking.body.nodes[0].position.clear();
    AvatarDefinition explicitFallback = builtIn();
    explicitFallback.expressions["surprised-wide-left"] = explicitFallback.expressions.at("neutral");
    explicitFallback.body.nodes[0].position = {0};
    const MenuBarIcon::Look attention{true, 0, Qt::black};
    EXPECT_EQ(MenuBarIcon::image(AvatarPlayer(lacking), attention, 2),
              MenuBarIcon::image(AvatarPlayer(explicitFallback), attention, 2));
}

TEST(MenuBarIcon, InkSuitsThePanel) {
    EXPECT_EQ(MenuBarIcon::inkFor(QColor(40, 40, 40)), QColor(Qt::white));
    EXPECT_EQ(MenuBarIcon::inkFor(QColor(235, 235, 235)), QColor(Qt::black));
}

TEST(MenuBarIcon, PlainAndAttentionMatchTheirGoldens) {
    const AvatarPlayer player(builtIn());
    struct Case {
        const char* name;
        MenuBarIcon::Look look;
    };
    const Case cases[] = {
        {"tray-plain", {}},
        {"tray-attention", {true, 3, Qt::black}},
        {"tray-attention-many-white", {true, 12, Qt::white}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(matchesGolden(MenuBarIcon::image(player, c.look, 1), QStringLiteral("mascot"), QLatin1String(c.name)));
        EXPECT_TRUE(matchesGolden(MenuBarIcon::image(player, c.look, 2), QStringLiteral("mascot"),
                                  QLatin1String(c.name) + QStringLiteral("@2x")));
    }
    EXPECT_EQ(MenuBarIcon::icon(player, {}).availableSizes().size(), 2);
}

}  // namespace
