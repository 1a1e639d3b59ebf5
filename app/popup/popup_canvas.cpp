#include "app/popup/popup_canvas.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/popup/ring_layout.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app {

namespace {

constexpr double kCardHitHeight = 2 * RingLayout::labelHalfHeight;

}  // namespace

PopupKey popupKeyOf(const QKeyEvent& event) {
    PopupKey key;
    key.key = Qt::Key(event.key());
    key.modifiers = event.modifiers();  // the keypad flag stays: it defeats a Ctrl shortcut
    // X reports Caps Lock as the Lock modifier of the native state.
    key.capsLock = (event.nativeModifiers() & 0x2) != 0;
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) key.text = text.toLower();
    return key;
}

PopupCanvas::PopupCanvas(PopupScene scene, QWidget* parent) : QWidget(parent), scene_(std::move(scene)) {
    setFixedSize(sizeHint());
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    connect(&scene_.model, &PopupModel::changed, this, &PopupCanvas::refresh);
}

PopupCanvas::~PopupCanvas() { qApp->removeEventFilter(this); }

QSize PopupCanvas::sizeHint() const {
    return {int(std::ceil(SpotlightLayout::canvas.width())), int(std::ceil(SpotlightLayout::canvas.height()))};
}

void PopupCanvas::addLayer(QWidget* widget, double depth, std::function<QPointF()> centre,
                           std::function<bool()> present) {
    widget->setParent(this);
    const auto at = std::upper_bound(layers_.begin(), layers_.end(), depth,
                                     [](double d, const Layer& layer) { return d < layer.depth; });
    const Layer& layer = *layers_.insert(at, Layer{widget, depth, std::move(centre), std::move(present)});
    place(layer);
    restack();
}

void PopupCanvas::addMovingLayer(QWidget* widget, double depth, std::function<QPointF()> centre,
                                 std::function<bool()> wanted, const LayerMotion& motion) {
    auto* presence = new LayerPresence(widget, scene_.clock);
    connect(this, &PopupCanvas::stateChanged, presence, [this, presence, wanted = std::move(wanted), motion] {
        presence->setPresent(wanted(), motion, scene_.reduceMotion());
    });
    addLayer(widget, depth, std::move(centre), [presence] { return presence->onScreen(); });
}

void PopupCanvas::refresh() {
    // A layer's update may change the model again; that change is read in this pass.
    if (refreshing_) return;
    refreshing_ = true;
    emit stateChanged();
    for (const Layer& layer : layers_) place(layer);
    refreshing_ = false;
}

void PopupCanvas::place(const Layer& layer) {
    QWidget* widget = layer.widget;
    if (!widget) return;
    const bool shown = !layer.present || layer.present();
    if (shown) {
        if (layer.centre) {
            const QSize size = widget->size().isEmpty() || widget->testAttribute(Qt::WA_Resized) == false
                                   ? widget->sizeHint()
                                   : widget->size();
            const QPointF centre = layer.centre();
            widget->setGeometry(QRect(QPoint(qRound(centre.x() - size.width() / 2.0), qRound(centre.y() - size.height() / 2.0)),
                                      size));
        } else {
            widget->setGeometry(rect());
        }
    }
    widget->setVisible(shown);
}

void PopupCanvas::restack() {
    for (const Layer& layer : layers_)
        if (layer.widget) layer.widget->raise();
}

std::optional<int> PopupCanvas::ringEntryAt(QPointF point, int count, double pos) {
    // The top-most item wins: items nearer the selection draw above.
    std::optional<int> best;
    double bestCloseness = -1;
    for (const auto& item : RingLayout::items(count, pos, 1)) {
        const double half = item.size / 2 + RingLayout::cardGap;
        const QRectF face(item.centre.x() - half, item.centre.y() - half, 2 * half, 2 * half);
        const QRectF card(item.cardCentre.x() - RingLayout::cardWidth / 2, item.cardCentre.y() - kCardHitHeight / 2,
                          RingLayout::cardWidth, kCardHitHeight);
        if ((face.contains(point) || card.contains(point)) && item.closeness > bestCloseness) {
            best = item.index;
            bestCloseness = item.closeness;
        }
    }
    return best;
}

// --- input ---

void PopupCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Keys go to whichever child has the keyboard; the popup's key map sees them first.
    qApp->installEventFilter(this);
}

void PopupCanvas::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool PopupCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    return keyPressed(static_cast<QKeyEvent*>(event));
}

bool PopupCanvas::keyPressed(QKeyEvent* event) {
    PopupKey key = popupKeyOf(*event);
    if (scene_.digitOf) key.digit = scene_.digitOf(*event);
    if (scene_.model.keyPressed(key)) return true;
    // Tab does what the key map says or nothing: the field never types it,
    // and there is no other control to move the keyboard to.
    return event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
}

void PopupCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    PopupModel& model = scene_.model;
    const QPointF point = event->position();
    const bool ringShown = (model.expanded() || model.searching()) && scene_.introPhase() >= IntroPhase::morph;
    if (ringShown) {
        if (auto index = ringEntryAt(point, int(model.entries().size()), model.pos())) {
            // The first click on a face turns the ring to it, a click on the selection opens it.
            if (*index == model.selectedIndex() && std::abs(*index - model.pos()) < 0.5) model.openSelected();
            else model.go(*index);
            event->accept();
            return;
        }
    }
    model.tapCanvas(point);
    event->accept();
}

void PopupCanvas::mouseMoveEvent(QMouseEvent* event) {
    scene_.model.hoverMoved(event->position());
    QWidget::mouseMoveEvent(event);
}

void PopupCanvas::leaveEvent(QEvent* event) {
    scene_.model.hoverMoved(std::nullopt);
    QWidget::leaveEvent(event);
}

void PopupCanvas::wheelEvent(QWheelEvent* event) {
    const bool precise = !event->pixelDelta().isNull();
    const double deltaY = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    // The end of a gesture (or of its momentum) snaps almost at once.
    const bool ended = event->phase() == Qt::ScrollEnd;
    wheelTurning_ = true;
    const bool used = scene_.model.scrolled(event->position(), deltaY, precise, ended);
    wheelTurning_ = false;
    if (used) event->accept();
    else event->ignore();
}

void PopupCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData() || !Attachments::loadable(*event->mimeData())) return event->ignore();
    scene_.model.setDropTargeted(true);
    event->acceptProposedAction();
}

void PopupCanvas::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void PopupCanvas::dragLeaveEvent(QDragLeaveEvent* event) {
    scene_.model.setDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void PopupCanvas::dropEvent(QDropEvent* event) {
    scene_.model.setDropTargeted(false);
    if (event->mimeData()) scene_.model.dropped(*event->mimeData());
    event->acceptProposedAction();
}

}  // namespace quillaro::app
