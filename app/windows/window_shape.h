// WindowShape: a translucent window on a display without a compositor shows
// black wherever it paints nothing, and its soft edges darken. So while no
// compositor runs, each frame, once painted and before it is shown, is cut
// to its pixels of at least half opacity, and those pixels are brought to
// full strength over their own colour (PixelCut). Only what the frame
// repainted is looked at again: whatever the window paints — a card that
// grows, a ring that turns, a toast that fades — the cut follows it, and a
// face breathing in a corner costs its own pixels. With a compositor the
// window stays whole and translucent.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>

#include "app/windows/pixel_cut.h"

class QWidget;

namespace quillaro::app {
class WindowSystem;

class WindowShape : public QObject {
    Q_OBJECT
public:
    // Shapes `window`, a top-level window with a translucent background, for
    // as long as it lives. The window system tells, each time the window
    // shows, whether a compositor runs; it is not asked after that.
    static void follow(QWidget& window, WindowSystem& windows);

    // What a window paints now, whole (not only what its cut lets through),
    // at its pixel ratio or at `ratio`.
    static QImage picture(QWidget& window);
    static QImage picture(QWidget& window, qreal ratio);
    // What a window paints, in its own coordinates, as a display without a
    // compositor shows it: the pixels of at least half opacity, and the
    // picture as shown there (at full strength inside, clear outside).
    struct Painted {
        QRegion region;
        QImage shown;  // at the window's pixel ratio, or the one asked for
    };
    static Painted painted(QWidget& window);
    static Painted painted(QWidget& window, qreal ratio);
    // True while the window of `view` is cut (a display without a
    // compositor): a view that comes up by fading in may paint itself at full
    // strength there, where a fade cannot show.
    static bool cutting(const QWidget& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LastLayer;

    WindowShape(QWidget& window, WindowSystem& windows);
    // The cut of a whole window from `picture` of it (brought to full strength in place).
    static PixelCut wholeCut(QWidget& window, QImage& picture, qreal ratio);
    void shown();
    void keepLastLayerOnTop();
    void setShape(const QRegion& region);
    // From the frame just painted into the window's store, over `area`.
    void framePainted(QImage& store, const QRegion& area);

    QWidget& window_;
    WindowSystem& windows_;
    QPointer<QWidget> lastLayer_;
    PixelCut cut_;
    bool composited_ = true;  // as it was when the window last showed
    bool shaped_ = false;
};

}  // namespace quillaro::app
