/*
 * Swaps the shown page for another, moving the live new page against a still picture of the old
 * one. setPage() prepares both and starts a single progress value; place() then applies it on each
 * animator frame and resize, while paintEvent() draws the picture.
 */
#include "app/panel/page_stage.h"
#include "app/panel/retire_widget.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace quillaro::app {

PageStage::PageStage(QWidget* parent, const quillaro::Clock* clock) : QWidget(parent), animator_(this, clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&animator_, &Animator::frame, this, [this] { place(); });
}

void PageStage::setPage(QWidget* page, Entrance entrance, const Animation& animation) {
    const bool animated = entrance != Entrance::instant;
    // Grabbed before the old page is retired. With no old page the picture stays null and
    // paintEvent() draws nothing.
    leaving_ = animated && page_ ? page_->grab() : QPixmap();
    retireWidget(page_);
    page_ = page;
    page->setParent(this);
    // The old effect belongs to the retired page, so the pointer is dropped before place() could
    // use it.
    fade_ = nullptr;
    direction_ = entrance == Entrance::fromLeft ? -1 : 1;
    shifts_ = entrance == Entrance::fromRight || entrance == Entrance::fromLeft;
    if (animated) {
        fade_ = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(fade_);
        progress_.set(0);
        animator_.animate(progress_, 1, animation);
    } else {
        animator_.set(progress_, 1);
    }
    // Laid out at its place before it shows: shown first, it would lay out
    // once at a new widget's small size and then again.
    place();
    page->show();
}

void PageStage::clear() {
    retireWidget(page_);
    page_ = nullptr;
    fade_ = nullptr;
    leaving_ = QPixmap();
    animator_.set(progress_, 1);
}

void PageStage::place() {
    if (!page_) return;
    const double p = progress_.value(animator_.now());
    // A quarter of the way forward the new page stands at 27 and the old picture at -9, so they
    // stay 36 apart throughout.
    const double shift = shifts_ ? direction_ * kShift * (1 - p) : 0;
    page_->setGeometry(QRect(QPoint(qRound(shift), 0), size()));
    if (fade_) {
        fade_->setOpacity(p);
        // Once at rest the page sheds its effect and the old picture is released, so later resizes
        // only set the geometry.
        if (!progress_.moving(animator_.now())) {
            page_->setGraphicsEffect(nullptr);  // deletes the effect
            fade_ = nullptr;
            leaving_ = QPixmap();
        }
    }
    update();
}

void PageStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PageStage::paintEvent(QPaintEvent*) {
    if (leaving_.isNull()) return;
    const double p = progress_.value(animator_.now());
    QPainter painter(this);
    painter.setOpacity(1 - p);
    painter.drawPixmap(QPointF(shifts_ ? -direction_ * kShift * p : 0, 0), leaving_);
}

}  // namespace quillaro::app
