#include "app/popup/cursor_card_view.h"

#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include "app/kit/outline_cut.h"
#include "app/kit/scaled_stage.h"
#include "app/popup/card_surface.h"
#include "app/popup/intro_face.h"
#include "app/popup/intro_look.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {

namespace {

// The card's shadow, laid above the card but painted beneath what is
// already there: it shows only where the card is clear, its corners
// included, which the cut over the panel makes partly clear.
class ShadowLayer : public QWidget {
public:
    ShadowLayer(QWidget& view, std::function<void(QPainter&, const QRegion&)> paint)
        : QWidget(&view), paint_(std::move(paint)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        paint_(painter, event->region());
    }

private:
    std::function<void(QPainter&, const QRegion&)> paint_;
};

}  // namespace

CursorCardView::CursorCardView(CursorWindows& windows, QWidget* spotlight, QWidget* panel, Setup setup, QWidget* parent)
    : QWidget(parent),
      windows_(windows),
      setup_(std::move(setup)),
      spotlight_(spotlight),
      panel_(panel),
      openToken_(windows.openToken()) {
    setAttribute(Qt::WA_TranslucentBackground);
    spotlight_->setParent(this);
    stage_ = new ScaledStage(this);
    stage_->hide();
    surface_ = new CardSurface(this);
    panel_->setParent(this);
    cut_ = new OutlineCut(*panel_);
    face_ = new IntroFace(setup_.faces, setup_.clock, this);
    // The card is dark whatever the desktop's scheme: the face in its header
    // wears the popup's dark tint, as the dark ink face would vanish there.
    face_->mascot().setTint(SpotTheme{ColorScheme::dark}.faceTint());
    shadowLayer_ = new ShadowLayer(*this, [this](QPainter& painter, const QRegion& repainted) {
        const QRect card = cardRect();
        shadow_.paint(painter, rect(), card, surface_->cornerFor(card.size()), repainted);
    });
    shadowLayer_->hide();
    animator_ = new Animator(this, setup_.clock);
    connect(animator_, &Animator::frame, this, &CursorCardView::showGrowth);
    connect(&windows, &CursorWindows::changed, this, &CursorCardView::sync);
    sync();
}

void CursorCardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSpotlight();
    placeCard();
    shadowLayer_->setGeometry(rect());
    shadowLayer_->raise();
    showGrowth();
}

QRect CursorCardView::cardRect() const {
    // Only a panel card's window keeps a margin, and only under a compositor.
    const int m = windows_.cardMargin();
    return rect().adjusted(m, m, -m, -m);
}

void CursorCardView::placeCard() {
    for (QWidget* child : {static_cast<QWidget*>(surface_), panel_, static_cast<QWidget*>(face_)})
        child->setGeometry(cardRect());
}

void CursorCardView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    shadow_.forget();
}

void CursorCardView::placeSpotlight() {
    // The windows give the spotlight less than its canvas on a screen too
    // small for it: the canvas is then drawn smaller, whole.
    const QSize canvas(int(std::ceil(WindowPlacement::spotlightSize.width())),
                       int(std::ceil(WindowPlacement::spotlightSize.height())));
    const bool smaller =
        windows_.cardKind() == CardKind::spotlight && (width() < canvas.width() || height() < canvas.height());
    stage_->setGeometry(rect());
    // Shown before it takes the keyboard with the canvas, hidden after it gave it back.
    if (smaller && stage_->content() != spotlight_) {
        stage_->show();
        stage_->hold(spotlight_, canvas);
    } else if (!smaller && stage_->content() == spotlight_) {
        stage_->release(this, windows_.cardKind() == CardKind::spotlight);
        spotlight_->lower();
    }
    stage_->setVisible(smaller);
    if (!smaller) spotlight_->setGeometry(rect());
}

void CursorCardView::sync() {
    const bool spotlight = windows_.cardKind() == CardKind::spotlight;
    const IntroPhase phase = windows_.introPhase();
    const bool opened = windows_.openToken() != openToken_;
    openToken_ = windows_.openToken();
    // The intro of a new opening starts from its first phase.
    if (opened) shownPhase_.reset();
    if (opened && !spotlight) setup_.panelOpened();
    placeSpotlight();
    placeCard();
    spotlight_->setVisible(spotlight);
    surface_->setVisible(!spotlight && IntroLook::revealed(phase));
    face_->setVisible(!spotlight);
    if (spotlight) {
        shownPhase_.reset();
        panel_->hide();
    } else {
        syncPanel(phase);
    }
    setup_.panelChanged();
    showShadow();
}

bool CursorCardView::shadowed() const {
    return windows_.cardMargin() > 0 && windows_.introPhase() == IntroPhase::done;
}

void CursorCardView::showShadow() {
    // The shadow comes with the finished card, as a window's shadow would.
    if (shadowed() == shadowShown_) return;
    shadowShown_ = !shadowShown_;
    shadowLayer_->setVisible(shadowShown_);
}

void CursorCardView::syncPanel(IntroPhase phase) {
    face_->setMood(setup_.mood());
    panel_->setVisible(IntroLook::revealed(phase));
    if (shownPhase_ == phase) return;
    const bool animated = shownPhase_.has_value();
    const Animation step = IntroLook::step(phase);
    face_->setFace(IntroLook::panelFace(phase, windows_.intro()), step, animated);
    const double target = IntroLook::revealProgress(phase);
    if (!animated || IntroLook::settled(phase) || target == 0) animator_->set(growth_, target);
    else animator_->animate(growth_, target, step);
    // The surface and the content fade in as the outline becomes the card.
    const double shown = IntroLook::revealed(phase) ? 1 : 0;
    if (!animated) {
        animator_->set(surfaceShown_, shown);
        animator_->set(contentShown_, shown);
    } else {
        if (surfaceShown_.target() != shown) animator_->animate(surfaceShown_, shown, Animation::easeOut(0.1));
        if (contentShown_.target() != shown) animator_->animate(contentShown_, shown, IntroLook::panelContentFade(phase));
    }
    shownPhase_ = phase;
    showGrowth();
}

void CursorCardView::showGrowth() {
    const double now = animator_->now();
    const double progress = growth_.value(now);
    surface_->setGrowth(windows_.intro().face, progress);
    surface_->setOpacity(surfaceShown_.value(now));
    showContent(contentShown_.value(now));
    // The panel shows only inside the outline, growing and grown: the card's
    // rounded corners are the outline's, not the panel's square.
    cut_->setOutline(surface_->outlineFor(panel_->size()));
    panel_->setMask(surface_->maskFor(panel_->size()));
}

void CursorCardView::showContent(double opacity) {
    // Off screen only while it fades: an effect renders the panel apart on every paint.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(panel_->graphicsEffect());
    if (opacity >= 1) {
        if (fade) panel_->setGraphicsEffect(nullptr);
        return;
    }
    if (!fade) {
        fade = new QGraphicsOpacityEffect(panel_);
        panel_->setGraphicsEffect(fade);
    }
    fade->setOpacity(opacity);
}

}  // namespace quillaro::app
