#include "app/look/effect_picture.h"

#include <QPainter>
#include <QWidget>

namespace quillaro::app {

const QPixmap& EffectPicture::paint(QWidget& widget, const QPainter& painter) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    const QSize size = widget.size() * ratio;
    if (pixmap_.size() != size || pixmap_.devicePixelRatio() != ratio) {
        pixmap_ = QPixmap(size);
        pixmap_.setDevicePixelRatio(ratio);
    }
    pixmap_.fill(Qt::transparent);
    widget.render(&pixmap_, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap_;
}

}  // namespace quillaro::app
