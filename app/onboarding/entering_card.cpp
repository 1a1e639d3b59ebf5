#include "app/onboarding/entering_card.h"

#include <QPainter>
#include <QWidget>

#include "app/look/draw_in_bands.h"
#include "app/look/picture.h"

namespace quillaro::app {

EnteringCard::EnteringCard(CardShadow& shadow, double radius, qreal mostBlur)
    : shadow_(shadow), radius_(radius), soft_(mostBlur) {}

const QImage& EnteringCard::blurred(const SoftRender::Picture& picture, double blur) {
    const Blur wanted{picture.version, blur};
    if (shown_->blur != wanted) {
        job_.wait();
        blurring_.reset();
        if (ahead_->blur == wanted) std::swap(shown_, ahead_);
        else *shown_ = {wanted, SoftRender::blurred(picture, blur)};
    }
    return shown_->image;
}

void EnteringCard::blurAhead(const SoftRender::Picture& picture, double blur) {
    const Blur next{picture.version, blur};
    if (shown_->blur == next || blurring_ == next) return;
    blurring_ = next;
    // The picture is a copy: the GUI thread never writes into a kept one.
    job_.start([ahead = ahead_, picture, next] { *ahead = {next, SoftRender::blurred(picture, next.blur)}; });
}

void EnteringCard::paint(QPainter& painter, QWidget& card, const Look& look, const std::optional<Look>& next) {
    const qreal ratio = pictureRatio(painter);
    soft_.newFrame();
    const SoftRender::Picture& picture = soft_.render(card, look.card.blur, ratio);
    painter.save();
    // Smooth: scaled in bands, the pictures would otherwise leave a row out between two.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(look.card.opacity);
    painter.translate(look.anchor);
    painter.scale(look.card.scale, look.card.scale);
    painter.translate(-look.anchor);
    const QRectF box = card.geometry();
    shadow_.paint(painter, box, radius_, ratio);
    // Only what the card paints: its rounded corners stay clear. Out of focus, it spreads past its edges.
    drawInBands(painter, picture.area.translated(box.topLeft()), blurred(picture, look.card.blur));
    painter.restore();
    if (next) blurAhead(soft_.render(card, next->card.blur, ratio), next->card.blur);
}

void EnteringCard::warm(QWidget& card, qreal ratio, qreal blur) {
    shadow_.picture(card.size(), radius_, ratio);
    soft_.newFrame();
    soft_.render(card, blur, ratio);
    soft_.render(card, 0, ratio);
}

void EnteringCard::prepare(QWidget& card, qreal ratio, const Look& next) {
    soft_.newFrame();
    blurAhead(soft_.render(card, next.card.blur, ratio), next.card.blur);
}

void EnteringCard::drop() {
    job_.wait();
    blurring_.reset();
    *shown_ = {};
    *ahead_ = {};
    soft_.clear();
}

}  // namespace quillaro::app
