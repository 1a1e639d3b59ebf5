#include "app/kit/scaled_stage.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

#include "app/look/picture.h"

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

namespace {

// Paints the content into a picture of it whole at the stage's own pixels,
// then draws that smaller, pixel for pixel. Qt's proxy paints through the
// scaled painter, where a child's graphics effect (a face fading) is cut by
// a clip that is not scaled with it.
class StageProxy : public QGraphicsProxyWidget {
public:
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        QWidget* content = widget();
        if (!content || !content->isVisible()) return;
        const QRect exposed = (option->exposedRect & rect()).toAlignedRect();
        if (exposed.isEmpty()) return;
        const qreal ratio = pictureRatio(*painter);
        QRect redrawn = exposed.adjusted(-1, -1, 1, 1) & content->rect();  // whole pixels along the edges
        if (picture_.devicePixelRatio() != ratio || picture_.size() != (QSizeF(content->size()) * ratio).toSize()) {
            picture_ = clearPicture(QSizeF(content->size()), ratio);
            redrawn = content->rect();
        } else {
            QPainter clear(&picture_);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            clear.fillRect(redrawn, Qt::transparent);
        }
        content->render(&picture_, redrawn.topLeft(), QRegion(redrawn), QWidget::DrawChildren);
        painter->drawImage(QRectF(exposed), picture_, QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio));
    }

private:
    QImage picture_;
};

// The control inside `content` that has the keyboard, if one has.
QWidget* focusedIn(QWidget& content) {
    QWidget* focused = QApplication::focusWidget();
    return focused && (focused == &content || content.isAncestorOf(focused)) ? focused : nullptr;
}

}  // namespace

void ScaledStage::hold(QWidget* content, QSize size) {
    release();
    // A widget that changes windows loses the keyboard: it goes back to the
    // same control once inside, through the stage, or typing would reach nothing.
    QPointer<QWidget> focused = focusedIn(*content);
    content->setParent(nullptr);
    content_ = content;
    content->resize(size);
    // A window paints its ground unless told it has none.
    content->setAttribute(Qt::WA_TranslucentBackground);
    proxy_ = new StageProxy;
    proxy_->setWidget(content);
    scene()->addItem(proxy_);
    scene()->setSceneRect(QRectF(QPointF(0, 0), content->size()));
    fit();
    if (focused) {
        // Keys reach a widget in the scene through the view, then its proxy.
        setFocus(Qt::OtherFocusReason);
        proxy_->setFocus(Qt::OtherFocusReason);
        focused->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* ScaledStage::release(QWidget* parent, bool shown) {
    QWidget* content = content_;
    QPointer<QWidget> focused = content && hasFocus() ? content->focusWidget() : nullptr;
    if (proxy_) {
        proxy_->setWidget(nullptr);
        delete proxy_;
        proxy_ = nullptr;
    }
    content_ = nullptr;
    if (!content) return nullptr;
    content->setParent(parent);
    if (!parent || !shown) return content;
    content->show();
    if (focused) focused->setFocus(Qt::OtherFocusReason);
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

bool ScaledStage::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        pointer_ = static_cast<QMouseEvent*>(event)->globalPosition();
        break;
    default:
        break;
    }
    return QGraphicsView::viewportEvent(event);
}

void ScaledStage::fit() {
    const double k = scale();
    setTransform(QTransform::fromScale(k, k));
}

}  // namespace quillaro::app
