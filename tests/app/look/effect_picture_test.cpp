#include "app/look/effect_picture.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillaro::app {
namespace {

// A fill with a border a pixel wide, so that a picture of another size shows.
class Swatch : public QWidget {
public:
    QColor colour = Qt::red;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::green);
        p.fillRect(rect().adjusted(1, 1, -1, -1), colour);
    }
};

// Draws its widget from the kept picture, as it stands.
class PictureEffect : public QGraphicsEffect {
public:
    explicit PictureEffect(QWidget& widget) : QGraphicsEffect(&widget), widget_(widget) {}

protected:
    void draw(QPainter* painter) override { painter->drawImage(QPointF(), picture_.paint(widget_, *painter)); }

private:
    QWidget& widget_;
    EffectPicture picture_;
};

// `widget` as its parent draws it (an effect draws a child, not a window).
QImage drawn(QWidget& widget, qreal ratio) {
    QWidget& parent = *widget.parentWidget();
    parent.resize(widget.size());
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    parent.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// One swatch drawn as it is, and one drawn through an effect's picture.
struct Swatches {
    Swatches() {
        plain.setParent(&plainParent);
        effected.setParent(&effectedParent);
        effected.setGraphicsEffect(new PictureEffect(effected));
    }
    QWidget plainParent, effectedParent;
    Swatch plain, effected;
};

// The picture is kept from one frame to the next and made anew when the
// widget's size or the device's ratio changes; its content is always now,
// each pixel in its place, a masked widget's too.
TEST(EffectPicture, DrawsTheWidgetAsItIsNow) {
    Swatches swatches;
    Swatch &plain = swatches.plain, &effected = swatches.effected;
    const struct {
        QSize size;
        qreal ratio;
        QColor colour;
        QRegion mask;
    } frames[] = {{{40, 30}, 1, Qt::red, {}},
                  {{60, 20}, 1, Qt::red, {}},
                  {{60, 20}, 2, Qt::red, {}},
                  {{60, 20}, 2, Qt::blue, {}},
                  {{60, 20}, 2, Qt::blue, QRegion(21, 5, 30, 12)},
                  {{60, 20}, 1, Qt::red, QRegion(7, 3, 20, 10, QRegion::Ellipse)}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(testing::Message() << frame.size.width() << "x" << frame.size.height() << " @" << frame.ratio
                                        << (frame.mask.isEmpty() ? "" : " masked"));
        for (Swatch* swatch : {&plain, &effected}) {
            swatch->resize(frame.size);
            swatch->colour = frame.colour;
            if (frame.mask.isEmpty()) swatch->clearMask();
            else swatch->setMask(frame.mask);
        }
        EXPECT_EQ(drawn(effected, frame.ratio), drawn(plain, frame.ratio));
    }
}

// A picture made ready ahead goes to the first frame of the widget's size
// at its ratio, and only there; a new round replaces the pictures of the
// last one that no frame took.
TEST(EffectPicture, TakesAPictureMadeReadyForItsSizeOnly) {
    Swatches swatches;
    Swatch &plain = swatches.plain, &effected = swatches.effected;
    for (Swatch* swatch : {&plain, &effected}) swatch->resize(60, 20);
    EffectPicture::makeReady(effected, 2, 3);
    EffectPicture::makeReady(effected, 2, 1);
    EXPECT_EQ(EffectPicture::readyCount(), 1u);
    EXPECT_EQ(drawn(effected, 1), drawn(plain, 1));
    EXPECT_EQ(EffectPicture::readyCount(), 1u);
    EXPECT_EQ(drawn(effected, 2), drawn(plain, 2));
    EXPECT_EQ(EffectPicture::readyCount(), 0u);
}

}  // namespace
}  // namespace quillaro::app
