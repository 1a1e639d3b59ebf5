// EffectPicture: the picture a graphics effect draws its widget from,
// painted into one pixmap kept from frame to frame. Qt's own source pixmap
// is a new one on every frame: the heap maps a block that large afresh each
// time, and its first filling, page by page, cost more than painting the
// widget (a panel's page growing, a card entering).
#pragma once

#include <QPixmap>

class QPainter;
class QWidget;

namespace quillaro::app {

class EffectPicture {
public:
    // `widget` and its children as they paint now, over the widget's whole
    // rect at the ratio of `painter`'s device. Only from the draw() of the
    // widget's own effect, where the widget paints as itself.
    const QPixmap& paint(QWidget& widget, const QPainter& painter);
    // Lets the picture go while nothing draws from it.
    void drop() { pixmap_ = QPixmap(); }

private:
    QPixmap pixmap_;
};

}  // namespace quillaro::app
