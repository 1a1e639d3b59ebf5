#include "app/windows/preview_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "app/kit/icon_set.h"
#include "app/look/alpha_blur.h"
#include "app/look/continuous_corners.h"
#include "app/windows/preview_layout.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

namespace {

constexpr double cornerRadius = 14;
constexpr double buttonInset = 10;
constexpr double buttonSpacing = 6;
const QColor kClearShownCut = QColor::fromRgbF(0.3f, 0.3f, 0.31f);

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

PreviewView::PreviewView(QImage image, QSizeF box, const quillaro::Clock* clock, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), box_(box), animator_(this, clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(int(std::ceil(box.width() + 2 * PreviewLayout::margin)),
           int(std::ceil(box.height() + 2 * PreviewLayout::margin)));
}

void PreviewView::enter() {
    // A cut window (no compositor) shows whole pixels only: it comes up at its size.
    if (WindowShape::cutting(*this)) {
        animator_.set(scale_, 1);
        return;
    }
    animator_.set(scale_, 0.94);
    animator_.animate(scale_, 1, Animation::spring(0.34, 0.85));
}

QRectF PreviewView::boxRect() const { return {QPointF(PreviewLayout::margin, PreviewLayout::margin), box_}; }

QRectF PreviewView::closeButton() const {
    const QRectF box = boxRect();
    return {box.right() - buttonInset - buttonSide, box.top() + buttonInset, buttonSide, buttonSide};
}

QRectF PreviewView::openButton() const { return closeButton().translated(-buttonSide - buttonSpacing, 0); }

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = scale_.value(animator_.now());
    const QPointF centre = rect().center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QRectF box = boxRect();
    const QPainterPath shape = continuousRoundedRect(box, cornerRadius);
    // Cut to whole pixels (no compositor), the window is its box: a shadow
    // would widen the cut by its darkest part, and the picture's clear parts
    // would show that shadow at full strength, black. They show a grey instead,
    // as they show over a desktop under the shadow.
    if (WindowShape::cutting(*this)) painter.fillPath(shape, kClearShownCut);
    else paintBlurredShadow(painter, shape, withAlpha(Qt::black, 0.55), 24, QPointF(0, 10));
    painter.save();
    painter.setClipPath(shape);
    // Scaled to fit, centred: a small picture in a widened box keeps its shape.
    QSizeF fitted = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image_);
    painter.restore();
    painter.setPen(QPen(withAlpha(Qt::white, 0.18), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));

    paintButton(painter, openButton(), QStringLiteral("arrow.up.forward.app"));
    paintButton(painter, closeButton(), QStringLiteral("xmark"));
}

void PreviewView::paintButton(QPainter& painter, const QRectF& button, const QString& symbol) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::black, 0.65));
    painter.drawEllipse(button);
    painter.setPen(QPen(withAlpha(Qt::white, 0.2), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(button.adjusted(0.5, 0.5, -0.5, -0.5));
    IconSet::paint(painter, symbol, button, 11, Qt::white, QFont::Bold);
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (openButton().contains(event->position())) emit openRequested();
    emit closeRequested();
}

bool PreviewView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    if (openButton().contains(help->pos())) QToolTip::showText(help->globalPos(), tr("Open"), this);
    else if (closeButton().contains(help->pos())) QToolTip::showText(help->globalPos(), tr("Close"), this);
    else QToolTip::hideText();
    return true;
}

}  // namespace quillaro::app
