#include "app/popup/cursor_card_view.h"

#include <QBitmap>
#include <QPainter>

#include "app/popup/card_surface.h"
#include "app/popup/intro_face.h"
#include "app/popup/intro_look.h"

namespace quillaro::app {

namespace {
// After a change the card keeps moving a while; the shape follows at these moments.
constexpr int kReshapeMs = 60;
constexpr int kShapeAlpha = 77;  // of 255
}  // namespace

CursorCardView::CursorCardView(CursorWindows& windows, QWidget* spotlight, QWidget* panel, Setup setup, QWidget* parent)
    : QWidget(parent), windows_(windows), setup_(std::move(setup)), spotlight_(spotlight), panel_(panel) {
    setAttribute(Qt::WA_TranslucentBackground);
    spotlight_->setParent(this);
    surface_ = new CardSurface(this);
    panel_->setParent(this);
    face_ = new IntroFace(setup_.faces, setup_.clock, this);
    animator_ = new Animator(this, setup_.clock);
    connect(animator_, &Animator::frame, this, &CursorCardView::showGrowth);
    reshape_.setSingleShot(true);
    reshape_.setInterval(kReshapeMs);
    connect(&reshape_, &QTimer::timeout, this, [this] {
        if (!window() || window() == this) return;
        window()->setMask(paintedRegion());
        // Still moving: look again.
        if (windows_.introPhase() != IntroPhase::done) reshape_.start();
    });
    connect(&windows, &CursorWindows::changed, this, &CursorCardView::sync);
    sync();
}

void CursorCardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (QWidget* child : {spotlight_, static_cast<QWidget*>(surface_), panel_, static_cast<QWidget*>(face_)})
        child->setGeometry(rect());
    showGrowth();
}

void CursorCardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reshapeSoon();
}

void CursorCardView::sync() {
    const bool spotlight = windows_.cardKind() == CardKind::spotlight;
    const IntroPhase phase = windows_.introPhase();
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
    reshapeSoon();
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
    shownPhase_ = phase;
    showGrowth();
}

void CursorCardView::showGrowth() {
    const double progress = growth_.value(animator_->now());
    surface_->setGrowth(windows_.intro().face, progress);
    // The panel shows only inside the growing outline.
    if (progress < 1) panel_->setMask(surface_->maskFor(size()));
    else panel_->clearMask();
}

QRegion CursorCardView::paintedRegion() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Faint text and lines count; soft shadows do not (they would show dark on a plain display).
    QImage bits(size(), QImage::Format_MonoLSB);
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // as a bitmap: 0 clear, 1 set
    bits.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) >= kShapeAlpha) bits.setPixel(x, y, 1);
    }
    const QRegion painted(QBitmap::fromImage(bits));
    // An empty mask would show the whole window: nothing painted yet shapes it to a point outside.
    return painted.isEmpty() ? QRegion(-1, -1, 1, 1) : painted;
}

void CursorCardView::reshapeSoon() {
    if (setup_.composited() || !isVisible()) return;
    if (!reshape_.isActive()) reshape_.start();
}

}  // namespace quillaro::app
