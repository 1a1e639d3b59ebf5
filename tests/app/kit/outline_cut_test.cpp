#include "app/kit/outline_cut.h"

#include <gtest/gtest.h>

#include <QPalette>

#include "app/look/continuous_corners.h"
#include "app/look/picture.h"

namespace quillaro::app {

namespace {

QWidget* filled(QColor colour, QWidget* parent) {
    auto* widget = new QWidget(parent);
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    return widget;
}

// A card cut round, with a child laid over its lower half after the cut was
// made, as a page mounted later is.
TEST(OutlineCut, ClearsWhatLiesOutsideWithASmoothEdgeOnEveryCorner) {
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QWidget card;
        card.setAttribute(Qt::WA_TranslucentBackground);
        card.resize(120, 80);
        QWidget* surface = filled(Qt::darkGray, &card);
        surface->setGeometry(card.rect());
        auto* cut = new OutlineCut(card);
        cut->setOutline(continuousRoundedRect(QRectF(card.rect()), 20));
        QWidget* late = filled(Qt::blue, &card);
        late->setGeometry(0, 40, 120, 40);

        QImage picture = clearPicture(card.size(), ratio);
        card.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const int w = picture.width(), h = picture.height();
        const auto alpha = [&](int x, int y) { return qAlpha(picture.pixel(x, y)); };
        EXPECT_EQ(alpha(w / 2, h / 2), 255);
        int partial = 0;
        for (int y = 0; y < int(20 * ratio); ++y)
            for (int x = 0; x < int(20 * ratio); ++x) {
                // The same corner at all four corners, the late child's included.
                const int a = alpha(x, y);
                EXPECT_NEAR(alpha(w - 1 - x, y), a, 2) << x << "," << y;
                EXPECT_NEAR(alpha(x, h - 1 - y), a, 2) << x << "," << y;
                EXPECT_NEAR(alpha(w - 1 - x, h - 1 - y), a, 2) << x << "," << y;
                if (a > 0 && a < 255) ++partial;
            }
        EXPECT_EQ(alpha(0, 0), 0);
        // An antialiased edge, not whole pixels kept or dropped.
        EXPECT_GT(partial, 10 * ratio);

        // Without an outline the card is whole.
        cut->setOutline({});
        picture = clearPicture(card.size(), ratio);
        card.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 255);
        EXPECT_EQ(qAlpha(picture.pixel(w - 1, h - 1)), 255);
    }
}

}  // namespace

}  // namespace quillaro::app
