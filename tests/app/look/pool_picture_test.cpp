#include "app/look/pool_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillaro::app {
namespace {

// Tall fills, the kind the raster engine would split: a glow and a ring.
void scene(QPainter& p, QSizeF size, QColor tint) {
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2, size.height() / 2);
    QRadialGradient glow(centre, size.height() / 2);
    glow.setColorAt(0, tint);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(QRectF(QPointF(), size), glow);
    p.setPen(QPen(Qt::white, 2.4));
    p.drawEllipse(centre, size.width() / 3, size.height() / 3);
}

QImage canvas(QSizeF size, qreal ratio) {
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Through the pool's thread and back in bands, each frame lands as drawn in
// place, as the picture is made anew for a new size or ratio, and as a kept
// one is taken up again for its ratio.
TEST(PoolPicture, PaintsTheSceneAsDrawnInPlace) {
    PoolPicture picture;
    const struct {
        QSizeF size;
        qreal ratio;
        QColor tint;
    } frames[] = {{{300, 250}, 1, Qt::red}, {{300, 250}, 2, Qt::red}, {{200, 330}, 2, Qt::blue}, {{200, 330}, 2, Qt::green},
                  {{200, 330}, 1, Qt::blue},  {{200, 330}, 2, Qt::red},   {{200, 330}, 1, Qt::green}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(testing::Message() << frame.size.width() << "x" << frame.size.height() << " @" << frame.ratio);
        QImage inPlace = canvas(frame.size, frame.ratio), throughPool = canvas(frame.size, frame.ratio);
        {
            QPainter p(&inPlace);
            scene(p, frame.size, frame.tint);
        }
        QThread* drawnOn = nullptr;
        {
            QPainter p(&throughPool);
            picture.paint(p, frame.size, [&](QPainter& s) {
                drawnOn = QThread::currentThread();
                scene(s, frame.size, frame.tint);
            });
        }
        EXPECT_EQ(throughPool, inPlace);
        EXPECT_NE(drawnOn, QCoreApplication::instance()->thread());
    }
}

// A scene that paints a part of its area: each frame shows that part as
// drawn in place, and nothing of the part the frame before painted.
TEST(PoolPicture, APartlyPaintedSceneLeavesNothingOfTheFrameBefore) {
    PoolPicture picture;
    const QSizeF size(300, 250);
    const QRectF parts[] = {{20, 30, 120, 110}, {150, 100, 140, 140}, {60.5, 10.5, 40, 200}, {}};
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QRectF& part : parts) {
            SCOPED_TRACE(testing::Message() << part.x() << "," << part.y() << " @" << ratio);
            QImage inPlace = canvas(size, ratio), throughPool = canvas(size, ratio);
            const auto draw = [&](QPainter& p) {
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::red);
                p.drawEllipse(part);
                return part;
            };
            {
                QPainter p(&inPlace);
                draw(p);
            }
            {
                QPainter p(&throughPool);
                picture.paintPart(p, size, draw);
            }
            EXPECT_EQ(throughPool, inPlace);
        }
    }
}

// A view painting its scene through the pool, rendered into a picture of
// another ratio than its screen's, draws at the picture's ratio.
TEST(PoolPicture, DrawsAtTheRatioItIsPaintedAt) {
    class Scene : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            picture_.paint(p, size(), [this](QPainter& s) { scene(s, size(), Qt::red); });
        }
        PoolPicture picture_;
    } view;
    view.resize(120, 150);
    QImage rendered = canvas(view.size(), 2), inPlace = canvas(view.size(), 2);
    view.render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter p(&inPlace);
    scene(p, view.size(), Qt::red);
    p.end();
    EXPECT_EQ(rendered, inPlace);
}

}  // namespace
}  // namespace quillaro::app
