#include "app/popup/panel_shadow.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"

namespace quillaro::testing {
namespace {

using namespace quillaro::app;

QImage canvas(QSize size, qreal ratio) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// The panel's shadow, drawn in pieces from a short card's, is the whole
// card's shadow blurred at once wherever the card leaves it showing (all
// but the card's inside clear of its corners), at either ratio, for a card
// long enough to draw its sides out and for one too small for that; nothing
// is drawn under the card's middle.
TEST(PanelShadow, IsTheWholeCardsBlurAroundTheCard) {
    struct Case {
        QSize card;
        qreal ratio;
    };
    const Case cases[] = {{{440, 540}, 1}, {{440, 540}, 2}, {{700, 300}, 2}, {{90, 100}, 2}};
    constexpr int margin = 24;
    for (const Case& c : cases) {
        const QRect bounds(QPoint(), c.card + QSize(2 * margin, 2 * margin));
        const QRect card = bounds.adjusted(margin, margin, -margin, -margin);
        QImage pieces = canvas(bounds.size(), c.ratio), whole = canvas(bounds.size(), c.ratio);
        PanelShadow shadow;
        {
            QPainter painter(&pieces);
            shadow.paint(painter, bounds, card, 20, QRegion(bounds));
        }
        {
            QPainter painter(&whole);
            paintBlurredShadow(painter, continuousRoundedRect(card, 20),
                               QColor::fromRgbF(0, 0, 0, float(PanelShadow::opacity)), PanelShadow::blur,
                               {0, PanelShadow::drop});
        }
        const int in = int(2 * PanelShadow::blur);
        const QRectF inside = QRectF(card).adjusted(in, in, -in, -in);
        int differing = 0;
        for (int y = 0; y < pieces.height(); ++y)
            for (int x = 0; x < pieces.width(); ++x)
                if (!inside.contains(QPointF(x + 0.5, y + 0.5) / c.ratio) &&
                    pieces.pixel(x, y) != whole.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << c.card.width() << "x" << c.card.height() << " at " << c.ratio;
        if (c.card.width() > 300) {
            EXPECT_EQ(qAlpha(pieces.pixel((card.center() * c.ratio))), 0) << c.card.width();
        }
    }
}

}  // namespace
}  // namespace quillaro::testing
