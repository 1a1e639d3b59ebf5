#include "app/popup/intro_face.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include "app/look/alpha_blur.h"

namespace quillaro::app {
namespace {

// The face's shadow is blurred once for each look it takes and copied from
// that picture while the face stays still; a look it left is not kept (the
// face seldom takes one again, and an opening's frames would fill the shadow
// painter's store with them). The picture matches the shadow painted
// straight onto the canvas, at a face placed between device pixels.
TEST(IntroFace, BlursItsShadowOncePerLookAndKeepsOnlyTheLast) {
    QWidget card;
    card.resize(240, 200);
    auto* face = new IntroFace({}, nullptr, &card);
    face->resize(card.size());
    card.show();
    const auto look = [](QRectF rect) { return IntroLook::Face{rect, {0.5, 0.5}, 1, 1, 0.4}; };
    const QRectF still(40.3, 50.7, 54, 54), moved(41.1, 50.2, 55, 55);

    QImage canvas(card.size(), QImage::Format_ARGB32_Premultiplied);
    const auto frameAt = [&](QRectF rect) {
        face->setFace(look(rect), Animation::easeOut(0.1), false);
        canvas.fill(Qt::transparent);
        const int before = shapesBlurred();
        face->render(&canvas, {}, {}, {});  // the face's own painting, not the mascot's
        return shapesBlurred() - before;
    };
    EXPECT_EQ(frameAt(still), 1);
    EXPECT_EQ(frameAt(still), 0);
    const QImage shown = canvas;
    EXPECT_EQ(frameAt(moved), 1);
    EXPECT_EQ(frameAt(still), 1);

    QImage direct(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::transparent);
    {
        QPainter painter(&direct);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addEllipse(still);
        const ShadowsLeftUnkept unkept;
        paintBlurredShadow(painter, shape, QColor::fromRgbF(0, 0, 0, 0.4), 6, {0, 3});
    }
    EXPECT_EQ(shown, direct);
}

}  // namespace
}  // namespace quillaro::app
