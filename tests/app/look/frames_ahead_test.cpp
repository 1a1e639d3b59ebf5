#include "app/look/frames_ahead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace quillaro::app {
namespace {

// Frame `key` of a scene: a disc that moves with the key, tall enough for
// the raster engine to split its fill; it paints only around the disc.
QRectF scene(QPainter& p, QSizeF size, int key) {
    const QRectF disc(10 + 7 * key, 20 + 3 * key, size.width() / 2, size.height() / 2);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((40 * key) % 360, 200, 230));
    p.drawEllipse(disc);
    return disc.adjusted(-1, -1, 1, 1);
}

QImage canvas(QSizeF size, qreal ratio) {
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

// Which frames were drawn, how often and where.
struct DrawLog {
    std::mutex lock;
    std::map<int, int> times;
    bool onGuiThread = false;
    FramesAhead<int>::Draw draw(QSizeF size) {
        return [this, size](QImage& picture, const int& key) {
            {
                std::scoped_lock hold(lock);
                ++times[key];
                onGuiThread |= QThread::currentThread() == QCoreApplication::instance()->thread();
            }
            QPainter p(&picture);
            return scene(p, size, key);
        };
    }
    int drawn(int key) {
        std::scoped_lock hold(lock);
        return times[key];
    }
};

// Each frame shows as if drawn in place, whether it was drawn ahead, drawn
// at once because the scene changed course, shown again, or asked for at
// another ratio or size; nothing of the frame before stays.
TEST(FramesAhead, EachFrameLandsAsDrawnInPlace) {
    DrawLog log;  // outlives the frames drawn ahead with it
    FramesAhead<int> frames;
    const struct {
        QSizeF size;
        qreal ratio;
        int key;
        std::optional<int> next;
    } paints[] = {
        {{300, 250}, 1, 0, 1}, {{300, 250}, 1, 1, 2}, {{300, 250}, 1, 2, 3},   // drawn ahead
        {{300, 250}, 1, 2, 3}, {{300, 250}, 1, 7, 8},                          // again, then a jump
        {{300, 250}, 2, 8, 9}, {{300, 250}, 1, 8, 9}, {{300, 250}, 2, 9, 10},  // two ratios in turn
        {{200, 330}, 2, 10, 11}, {{200, 330}, 2, 11, std::nullopt}, {{200, 330}, 2, 12, 13},  // a new size; an end
    };
    for (const auto& paint : paints) {
        SCOPED_TRACE(testing::Message() << "frame " << paint.key << " @" << paint.ratio);
        QImage inPlace = canvas(paint.size, paint.ratio), ahead = canvas(paint.size, paint.ratio);
        {
            QPainter p(&inPlace);
            scene(p, paint.size, paint.key);
        }
        {
            QPainter p(&ahead);
            frames.paint(p, paint.size, paint.key, paint.next, log.draw(paint.size));
        }
        EXPECT_EQ(ahead, inPlace);
    }
    EXPECT_FALSE(log.onGuiThread);
}

// The frame named as the next one is drawn while the caller waits for it,
// and once shown it is not drawn again.
TEST(FramesAhead, TheNextFrameIsDrawnBeforeItIsAskedFor) {
    DrawLog log;  // outlives the frames drawn ahead with it
    FramesAhead<int> frames;
    const QSizeF size(300, 250);
    QImage screen = canvas(size, 2);
    for (int key = 0; key < 5; ++key) {
        {
            QPainter p(&screen);
            frames.paint(p, size, key, key + 1, log.draw(size));
        }
        QElapsedTimer waited;
        waited.start();
        while (log.drawn(key + 1) == 0 && waited.elapsed() < 5000) QThread::msleep(1);
        EXPECT_EQ(log.drawn(key + 1), 1) << key + 1;
    }
    for (int key = 0; key < 5; ++key) EXPECT_EQ(log.drawn(key), 1) << key;
}

}  // namespace
}  // namespace quillaro::app
