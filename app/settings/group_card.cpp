/*
 * Paints a translucent plate behind a group of rows and stacks the rows in a column without
 * margins or gaps, so the spacing is left to the rows themselves.
 */
#include "app/settings/group_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/kit/hairline.h"
#include "app/look/continuous_corners.h"

namespace quillaro::app {

GroupCard::GroupCard(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

void GroupCard::addDivider(double inset) {
    // The holder's left margin makes the inset, cut to whole pixels; the hairline fills the rest
    // of the width.
    auto* holder = new QWidget;
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(int(inset), 0, 0, 0);
    layout->addWidget(new Hairline(false));
    column_->addWidget(holder);
}

void GroupCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1-wide border falls wholly inside the widget instead of
    // being clipped at its edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, int(0.06 * 255)), 1));
    p.setBrush(QColor(255, 255, 255, int(0.04 * 255)));
    p.drawPath(continuousRoundedRect(box, 12));
}

}  // namespace quillaro::app
