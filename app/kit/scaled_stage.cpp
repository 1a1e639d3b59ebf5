#include "app/kit/scaled_stage.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

#include <algorithm>

namespace quillaro::app {

ScaledStage::ScaledStage(QWidget* parent) : QGraphicsView(parent) {
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // Over the window's own translucent ground, not a grey one.
    setBackgroundBrush(Qt::NoBrush);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    for (auto role : {QPalette::Base, QPalette::Window}) clear.setColor(role, Qt::transparent);
    setPalette(clear);
    viewport()->setPalette(clear);
    setFocusPolicy(Qt::StrongFocus);
}

void ScaledStage::hold(QWidget* content, QSize size) {
    release();
    content_ = content;
    content->resize(size);
    // A window paints its ground unless told it has none.
    content->setAttribute(Qt::WA_TranslucentBackground);
    proxy_ = scene()->addWidget(content);
    scene()->setSceneRect(QRectF(QPointF(0, 0), content->size()));
    fit();
}

QWidget* ScaledStage::release() {
    QWidget* content = content_;
    if (proxy_) {
        proxy_->setWidget(nullptr);
        delete proxy_;
        proxy_ = nullptr;
    }
    content_ = nullptr;
    return content;
}

double ScaledStage::scale() const {
    if (!content_ || content_->width() <= 0 || content_->height() <= 0) return 1;
    return std::min(double(width()) / content_->width(), double(height()) / content_->height());
}

void ScaledStage::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    fit();
}

void ScaledStage::fit() {
    const double k = scale();
    setTransform(QTransform::fromScale(k, k));
}

}  // namespace quillaro::app
