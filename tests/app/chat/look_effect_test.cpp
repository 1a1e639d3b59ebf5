#include "app/chat/look_effect.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include "app_support/golden.h"

namespace quillaro::app {

namespace {

class Red : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// A widget far from its parent's corner, drawn at half its size about its
// own top-left corner, about its centre and about a point outside it (a
// window's corner beyond its card): it shrinks in place.
TEST(LookEffect, ScalesAboutAPointOfTheWidgetWhereverItSits) {
    for (const QPointF anchor : {QPointF(0, 0), QPointF(0.5, 0.5), QPointF(-0.25, -0.5)}) {
        QWidget parent;
        parent.resize(240, 240);
        auto* square = new Red(&parent);
        square->setGeometry(100, 120, 80, 60);
        square->setGraphicsEffect(new LookEffect([anchor] {
            ChatMotion::Look look;
            look.scale = 0.5;
            look.anchor = anchor;
            return look;
        }));
        parent.show();
        const QImage image = renderAt(parent, 1).convertToFormat(QImage::Format_ARGB32);
        const QRect expected(QPoint(int(100 + anchor.x() * 40), int(120 + anchor.y() * 30)), QSize(40, 30));
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 200 && qAlpha(image.pixel(x, y)) > 200) drawn |= QRect(x, y, 1, 1);
        EXPECT_EQ(drawn, expected) << anchor.x();
    }
}

}  // namespace

}  // namespace quillaro::app
