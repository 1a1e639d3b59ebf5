#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/panel/home_shadow.h"

namespace quillaro::app {

namespace {

// Every frame of a card's hover, press and fade paints its shadow: those
// frames copy the shadows blurred for the card's size (its resting and its
// hovered look), and only a new size or look blurs again.
TEST(HomeShadow, FramesOfAHoverOrFadeReuseTheShadowsOfTheCardsSize) {
    QImage image(240, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const HomeShadow::Look rest{QColor(0, 0, 0, 71), 10, {0, 4}}, hovered{QColor(0, 0, 0, 107), 16, {0, 8}};
    const QRectF card(40, 30, 150, 110);
    const size_t before = HomeShadow::blurred();
    for (int frame = 0; frame <= 10; ++frame) HomeShadow::paintBetween(p, card, 22, rest, hovered, frame / 10.0);
    EXPECT_EQ(HomeShadow::blurred() - before, 2u);
    for (int alpha : {5, 60, 180}) HomeShadow::paint(p, card.translated(3, 5), 22, QColor(0, 0, 0, alpha), 10, {0, 4});
    EXPECT_EQ(HomeShadow::blurred() - before, 2u);
    HomeShadow::paintBetween(p, card.adjusted(0, 0, 1, 0), 22, rest, hovered, 0.5);
    EXPECT_EQ(HomeShadow::blurred() - before, 4u);
}

// A shadow's colour's opacity holds as it is drawn: half the opacity, half the darkness.
TEST(HomeShadow, TheColoursOpacityFadesTheShadow) {
    const auto darkness = [](int alpha) {
        QImage image(240, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        HomeShadow::paint(p, QRectF(40, 30, 150, 110), 22, QColor(0, 0, 0, alpha), 10, {0, 4});
        p.end();
        return qAlpha(image.pixel(115, 85));
    };
    EXPECT_NEAR(darkness(100), 100, 2);
    EXPECT_NEAR(darkness(50), 50, 2);
}

}  // namespace

}  // namespace quillaro::app
