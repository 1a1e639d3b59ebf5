#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/panel/home_shadow.h"
#include "app_support/golden.h"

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


// The shadow as the dashboard drew it whole: the rounded rectangle's blurred
// shadow in a picture of its own with room for the blur, laid at the
// colour's opacity.
void paintWholeShadow(QPainter& p, const QRectF& rect, qreal radius, const QColor& color, qreal blur, QPointF offset) {
    const qreal ratio = p.device()->devicePixelRatioF();
    const qreal margin = 2 * blur + 2;
    QImage whole(((rect.size() + QSizeF(2 * margin, 2 * margin)) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(ratio);
    whole.fill(Qt::transparent);
    QPainter painter(&whole);
    paintBlurredShadow(painter, continuousRoundedRect(QRectF(QPointF(margin, margin), rect.size()), radius),
                       QColor(color.red(), color.green(), color.blue()), blur, {});
    painter.end();
    p.setOpacity(color.alphaF());
    p.drawImage(rect.topLeft() + offset - QPointF(margin, margin), whole);
}

// A ground of every shade, so that a piece laid twice or left out shows.
QImage ground(QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qPremultiply(qRgba((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 128 + (x * y) % 128)));
    return image;
}

// A shadow is kept as its corners and short strips along its sides, laid
// again to the card's length: on a ground it gives the pixels of the whole
// picture it replaced, for long cards and for ones so small that their
// corners' blur meets across the middle, at either ratio. Opaque, exactly;
// faded, the opacity blends the strips within a level of the whole.
TEST(HomeShadow, ThePiecesLayTheWholeShadowsPixels) {
    struct Case {
        QRectF rect;
        qreal radius, blur;
        int worst;  // opaque and faded
    };
    const Case cases[] = {
        {{40, 30, 300, 200}, 22, 16, 0},     // a card hovered
        {{40, 31, 310, 96}, 22, 10, 0},      // a wide card at rest
        {{40.5, 30.5, 300, 200}, 22, 16, 0}, // half a point off: whole pixels at 2, snapped alike at 1
        {{40, 30, 44, 44}, 22, 16, 0},       // a circle: the corners meet both ways
        {{41, 30, 64, 48}, 18, 8, 0},        // the agents' hub, small for its blur
        {{40, 30, 280, 40}, 11, 6, 0},       // a settings row: they meet only down it
        {{40, 30, 36, 300}, 14, 10, 0},      // tall and narrow
        // Between whole pixels the pieces are scaled once, where the whole
        // was scaled twice.
        {{40.3, 30.7, 64.4, 48}, 18, 8, 12},
    };
    for (const qreal ratio : {1.0, 2.0})
        for (const Case& c : cases)
            for (const auto& [color, within] : {std::pair{QColor(0, 0, 0), 0}, std::pair{QColor(30, 0, 60, 102), 1}}) {
                const QSize size(int(c.rect.right()) + 80, int(c.rect.bottom()) + 80);
                const QImage before = ground(size, ratio);
                QImage pieces, whole = before;
                // Twice: the second time from what the first kept.
                for (int time = 0; time < 2; ++time) {
                    pieces = before;
                    QPainter p(&pieces);
                    p.setRenderHint(QPainter::Antialiasing);
                    HomeShadow::paint(p, c.rect, c.radius, color, c.blur, {0, 4});
                }
                QPainter p(&whole);
                paintWholeShadow(p, c.rect, c.radius, color, c.blur, {0, 4});
                p.end();
                EXPECT_LE(worstDifference(pieces, whole), std::max(c.worst, within))
                    << c.rect.width() << "x" << c.rect.height() << " at ratio " << ratio << ", alpha " << color.alpha();
            }
}

}  // namespace

}  // namespace quillaro::app
