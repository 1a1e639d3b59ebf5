#include "app/look/drop_shadow.h"

#include <QPainter>

#include <gtest/gtest.h>

#include "app/look/picture.h"

namespace quillaro::app {
namespace {

// A white disc of radius 20 in the middle of an 80 × 80 picture, with its
// shadow cast.
QImage discWithShadow(const DropShadow& shadow, qreal ratio) {
    QImage picture = clearPicture(QSizeF(80, 80), ratio);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(40, 40), 20, 20);
    p.end();
    castShadow(picture, shadow);
    return picture;
}

int alphaAt(const QImage& picture, QPointF logical) {
    return qAlpha(picture.pixel((logical * picture.devicePixelRatio()).toPoint()));
}

// The shadow lies behind the shape, leans toward its offset, fades out
// within its margin, and reads the same in logical pixels at ratio 1 and 2.
TEST(DropShadow, FallsBehindTheShapeTowardItsOffsetAtEveryRatio) {
    const DropShadow shadow{QColor(0, 0, 0, 128), 8, {0, 4}};
    ASSERT_EQ(shadow.margin(), 12);
    const QImage one = discWithShadow(shadow, 1), two = discWithShadow(shadow, 2);
    for (const QImage* picture : {&one, &two}) {
        SCOPED_TRACE(picture->devicePixelRatio());
        EXPECT_EQ(picture->pixel((QPointF(40, 40) * picture->devicePixelRatio()).toPoint()), qRgba(255, 255, 255, 255));
        const int below = alphaAt(*picture, {40, 64}), above = alphaAt(*picture, {40, 16});
        EXPECT_GT(below, 30);
        EXPECT_LE(below, 128);
        EXPECT_LT(above, below / 2);
        EXPECT_LE(alphaAt(*picture, {40, 40 + 20 + 4 + 8 + 1}), 3);  // past the blur's reach
    }
    for (const QPointF at : {QPointF(40, 64), QPointF(40, 68), QPointF(64, 44), QPointF(40, 18)})
        EXPECT_NEAR(alphaAt(one, at), alphaAt(two, at), 10) << at.x() << "," << at.y();
}

}  // namespace
}  // namespace quillaro::app
