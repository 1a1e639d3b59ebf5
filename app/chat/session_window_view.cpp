#include "app/chat/session_window_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "app/kit/window_dragger.h"
#include "app/mascot/palette.h"

SessionWindowView::SessionWindowView(quillaro::app::ChatServices services, const quillaro::UUID& id, QWidget* parent)
    : QWidget(parent), detail_(new SessionDetail(std::move(services), id, false, true, this)) {
    setObjectName(QStringLiteral("sessionWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(windowSize);
    detail_->setGeometry(margin, margin, windowSize.width() - 2 * margin, windowSize.height() - 2 * margin);
    if (auto* bar = detail_->findChild<QWidget*>(QStringLiteral("sessionBar"))) dragsWindow(bar, true);
}

void SessionWindowView::resizeEvent(QResizeEvent*) {
    // The card's corners are cut from the page itself, so nothing square shows.
    const QRect card(0, 0, detail_->width(), detail_->height());
    QPainterPath path;
    path.addRoundedRect(QRectF(card), radius, radius);
    detail_->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SessionWindowView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // A soft shadow falling 4 px down into the margin.
    for (int i = 9; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.28 * 255 / 9)));
        p.drawRoundedRect(card.translated(0, 4).adjusted(-i * 0.6, -i * 0.6, i * 0.6, i * 0.6), radius + i * 0.6, radius + i * 0.6);
    }
    p.setBrush(QColor(0, 0, 0, 230));
    p.drawRoundedRect(card, radius, radius);
}
