#include "app/kit/scaled_stage.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QPalette>

#include "app/kit/mouse_events.h"
#include "app/kit/reply_field.h"
#include "app/kit/wrapping_field.h"
#include "app/look/picture.h"

namespace quillaro::app {

namespace {

// Content drawn at half its size: a half-faded red square on its right, as a
// tile fades the face of an agent not installed.
TEST(ScaledStage, AFadedChildShowsWholeWhereItIsDrawn) {
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(100, 50);
        auto* content = new QWidget;
        auto* square = new QWidget(content);
        square->setGeometry(100, 10, 80, 80);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        square->setPalette(red);
        square->setAutoFillBackground(true);
        auto* fade = new QGraphicsOpacityEffect(square);
        fade->setOpacity(0.5);
        square->setGraphicsEffect(fade);
        auto* stage = new ScaledStage(&window);
        stage->setGeometry(window.rect());
        stage->hold(content, QSize(200, 100));
        window.show();

        QImage shown = clearPicture(QSizeF(window.size()), ratio);
        window.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        // The square shows from (50, 5) to (90, 45), every corner of it.
        for (const QPointF spot : {QPointF(52, 7), QPointF(88, 7), QPointF(52, 43), QPointF(88, 43), QPointF(70, 25)}) {
            const QColor c = shown.pixelColor((spot * ratio).toPoint());
            EXPECT_NEAR(c.alpha(), 128, 8) << spot.x() << "," << spot.y();
            EXPECT_EQ(c.green(), 0);
        }
        EXPECT_EQ(shown.pixelColor((QPointF(46, 25) * ratio).toPoint()).alpha(), 0) << "beside it";
    }
}

// A field that moves its window, drawn at half its size: dragged where it
// shows, the window it shows in follows the pointer, and the content keeps
// its place on the stage.
template <typename Field>
void dragsTheWindowItShowsIn() {
    QWidget window;
    window.resize(120, 60);
    window.move(100, 100);
    auto* content = new QWidget;
    auto* field = new Field(typename Field::Setup{}, content);
    field->setGeometry(20, 20, 160, 40);
    int dragStarts = 0;
    field->setDragsWindow(true, [&] { ++dragStarts; });
    auto* stage = new ScaledStage(&window);
    stage->setGeometry(window.rect());
    stage->hold(content, QSize(240, 120));
    window.show();
    const QPoint origin = window.pos();
    QWidget* viewport = stage->viewport();
    const QPointF at = viewport->mapToGlobal(QPointF());

    // The field shows from (10, 10) to (90, 30) on the stage.
    sendMouse(viewport, QEvent::MouseButtonPress, {30, 20}, Qt::LeftButton, at);
    sendMouse(viewport, QEvent::MouseMove, {40, 20}, Qt::LeftButton, at);
    sendMouse(viewport, QEvent::MouseMove, {60, 35}, Qt::LeftButton, at);
    sendMouse(viewport, QEvent::MouseButtonRelease, {60, 35}, Qt::NoButton, at);
    EXPECT_EQ(dragStarts, 1);
    EXPECT_EQ(window.pos(), origin + QPoint(30, 15));
    EXPECT_EQ(content->pos(), QPoint(0, 0)) << "the content slid on the stage";
}

TEST(ScaledStage, AFieldDrawnOnItDragsTheWindowItShowsIn) {
    {
        SCOPED_TRACE("one line");
        dragsTheWindowItShowsIn<ReplyField>();
    }
    {
        SCOPED_TRACE("wrapping");
        dragsTheWindowItShowsIn<WrappingField>();
    }
}

}  // namespace

}  // namespace quillaro::app
