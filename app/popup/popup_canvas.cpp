#include "app/popup/popup_canvas.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/kit/keyboard_navigation.h"
#include "app/kit/tab_only_focus.h"
#include "app/platform/key_map.h"
#include "app/popup/input_row.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/ring_layout.h"
#include "app/popup/spotlight_layout.h"
#include "app/windows/cursor_panel.h"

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
    new TabOnlyFocus(this);
    // Tab is the rail's: Ctrl+Tab moves along the controls.
    keyboard_ = new KeyboardNavigation(this, {}, Qt::ControlModifier);
    // The keyboard is in a control only where Ctrl+Tab took it: a control
    // that went (a pill confirmed, a card gone) hands it on down Qt's own
    // chain, to a button nobody chose, and the field takes it instead.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !isAncestorOf(now) || qobject_cast<QTextEdit*>(now)) return;
        QTimer::singleShot(0, this, [this] {
            QWidget* focused = QApplication::focusWidget();
            if (focused && isAncestorOf(focused) && !qobject_cast<QTextEdit*>(focused) && focused != keyboard_->current())
                keyboardToField();
        });
    });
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
    keepRingBand();
    refreshing_ = false;
}

void PopupCanvas::keepRingBand() {
    // While the ring shows, a click in its band is the popup's (it keeps the
    // popup open) also where nothing is drawn, which a window cut without a
    // compositor would let through to what lies below.
    auto* panel = qobject_cast<CursorPanel*>(window());
    if (!panel) return;
    QRegion band;
    if (isVisible() && PopupLayerRules::ringShown(scene_.model)) {
        const QRect inCanvas = RingLayout::band(QRectF(rect())).toAlignedRect();
        band = QRect(mapTo(panel, inCanvas.topLeft()), inCanvas.size());
    }
    panel->setInputBand(band);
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
    keepRingBand();
}

void PopupCanvas::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    // The window may show the panel next, which has no band.
    if (auto* panel = qobject_cast<CursorPanel*>(window())) panel->setInputBand(QRegion());
    QWidget::hideEvent(event);
}

bool PopupCanvas::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress;
    const bool composed = event->type() == QEvent::InputMethod &&
                          !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    if (!key && !composed && event->type() != QEvent::MouseButtonPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    if (key) return keyPressed(static_cast<QKeyEvent*>(event));
    // What an input method composed ("^" then "e", or a word of an input
    // method) comes as no key: over a request it is the user's text, as a
    // letter typed is, and Return is then the text's.
    if (composed) {
        scene_.model.startTypingOverRequest();
        return false;
    }
    // A click ends the keyboard's visit to the controls; the field takes it back.
    if (keyboardOnControl()) keyboardToField();
    return false;
}

QWidget* PopupCanvas::keyboardOnControl() const {
    QWidget* control = keyboard_->current();
    if (!control || control != QApplication::focusWidget() || qobject_cast<QTextEdit*>(control)) return nullptr;
    return control;
}

QWidget* PopupCanvas::keyboardToField() {
    auto* row = findChild<InputRow*>();
    if (!row) return nullptr;
    row->field().setFocus(Qt::OtherFocusReason);
    return &row->field();
}

bool PopupCanvas::keyPressed(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && modifiers == Qt::ControlModifier) return false;  // the keyboard moves along the controls
    // A modifier alone is the start of a key: it leaves the keyboard where it is.
    if (keyboardOnControl() && !KeyMap::isModifierKey(event->key())) {
        const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        if (press && event->modifiers() == Qt::NoModifier) return false;  // presses the control
        // Anything else is for the field: typed text goes on into it, and Escape only brings it back.
        QWidget* field = keyboardToField();
        if (field && event->key() != Qt::Key_Escape) {
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                            event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                            ushort(event->count()));
            QCoreApplication::sendEvent(field, &again);
        }
        return true;
    }
    PopupKey key = popupKeyOf(*event);
    if (scene_.digitOf) key.digit = scene_.digitOf(*event);
    if (scene_.model.keyPressed(key)) return true;
    // Tab does what the key map says or nothing: the field never types it,
    // and Ctrl+Tab is the one that moves the keyboard to the controls.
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
