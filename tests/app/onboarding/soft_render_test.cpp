#include "app/onboarding/soft_render.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillaro::app {
namespace {

struct Filled : QWidget {
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
    QColor colour = Qt::red;
};

// A frame drawn ahead from a kept picture is right only while the widget
// looks the same: its picture keeps its version exactly that long, out of
// focus (one pixel per point, with room for the blur) and in focus alike.
TEST(SoftRender, KeepsAPictureAndItsVersionOnlyWhileTheWidgetLooksTheSame) {
    Filled widget;
    widget.resize(60, 40);
    const auto paint = [&](QColor colour) { widget.colour = colour; };
    SoftRender soft(10);
    struct Case {
        qreal blur, ratio;
        QSize pixels;
    };
    for (const Case c : {Case{4, 2, {90, 70}}, Case{0.2, 2, {120, 80}}, Case{0.6, 1, {60, 40}}}) {
        soft.newFrame();
        const SoftRender::Picture first = soft.render(widget, c.blur, c.ratio);
        EXPECT_EQ(first.image.size(), c.pixels) << c.blur;
        EXPECT_EQ(first.image.pixelColor(first.image.width() / 2, first.image.height() / 2), QColor(Qt::red));
        soft.newFrame();
        EXPECT_EQ(soft.render(widget, c.blur, c.ratio).version, first.version) << c.blur;
        paint(Qt::blue);
        soft.newFrame();
        const SoftRender::Picture changed = soft.render(widget, c.blur, c.ratio);
        EXPECT_NE(changed.version, first.version) << c.blur;
        EXPECT_EQ(changed.image.pixelColor(changed.image.width() / 2, changed.image.height() / 2), QColor(Qt::blue));
        // The picture handed out before stays as it was.
        EXPECT_EQ(first.image.pixelColor(first.image.width() / 2, first.image.height() / 2), QColor(Qt::red));
        paint(Qt::red);
    }
}

}  // namespace
}  // namespace quillaro::app
