// WindowShape: a translucent window on a display without a compositor shows
// black wherever it paints nothing, and its soft edges darken. So while no
// compositor runs, every frame is painted once more into a picture before it
// is shown: the window is cut to that picture's pixels of at least half
// opacity, and those pixels show their own colour at full strength (over a
// backdrop made from the same picture) instead of being mixed with black.
// Whatever the window paints — a card that grows, a ring that turns, a toast
// that fades — the cut follows it. With a compositor the window stays whole
// and translucent.
#pragma once

#include <QImage>
#include <QObject>
#include <QRegion>

class QWidget;
class WindowSystem;

class WindowShape : public QObject {
public:
    // Shapes `window`, a top-level window with a translucent background, for
    // as long as it lives. The window system tells, each time the window
    // shows, whether a compositor runs; it is not asked after that.
    static void follow(QWidget& window, WindowSystem& windows);

    // What a window paints now, whole (not only what its cut lets through),
    // at its pixel ratio, without the backdrop of a shaped window.
    static QImage picture(QWidget& window);
    // What a window paints, in its own coordinates: the pixels of at least
    // half opacity, and a picture that gives each of them its colour.
    struct Painted {
        QRegion region;
        QImage backdrop;  // at the window's pixel ratio; clear outside the region
    };
    static Painted painted(QWidget& window);
    // True while a window is painted for its cut (a display without a
    // compositor): a view that comes up by fading in may paint itself at full
    // strength there, where a fade cannot show.
    static bool cutting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowShape(QWidget& window, WindowSystem& windows);
    void reshape();

    QWidget& window_;
    WindowSystem& windows_;
    QImage backdrop_;
    bool composited_ = true;  // as it was when the window last showed
    bool shaped_ = false;
};
