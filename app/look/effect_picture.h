// EffectPicture: the picture a graphics effect draws its widget from,
// painted into one image kept from frame to frame. Qt's own source pixmap
// is a new one on every frame: the heap maps a block that large afresh each
// time, and its first filling, page by page, cost more than painting the
// widget (a panel's page growing, a card entering). A view about to be
// drawn through an effect can have its picture made ready ahead, on a
// thread of its own, so that even the effect's first frame finds its
// memory filled (a page that grows out of a pressed card, and the
// dashboard that fades beneath it, while the card's press plays).
#pragma once

#include <QImage>

#include <cstddef>

class QPainter;
class QWidget;

namespace quillaro::app {

class EffectPicture {
public:
    // How long a picture made ready waits for the effect that takes it.
    static constexpr int kReadyForMs = 1000;

    // `widget` and its children as they paint now, each pixel at its place
    // in the widget's rect (clear outside its mask, if it has one), at the
    // ratio of `painter`'s device. Only from the draw() of the widget's own
    // effect, where the widget paints as itself.
    const QImage& paint(QWidget& widget, const QPainter& painter);
    // Lets the picture go while nothing draws from it.
    void drop() { image_ = QImage(); }

    // Makes `count` clear pictures of `widget`'s size at `ratio` ready on
    // other threads, for the next effects' pictures of that size (in place
    // of those made ready before).
    static void makeReady(const QWidget& widget, double ratio, int count);
    // The pictures made ready that no effect has taken yet.
    static size_t readyCount();

private:
    QImage image_;
};

}  // namespace quillaro::app
