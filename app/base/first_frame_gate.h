// FirstFrameGate: work that can wait lets a window that was just shown draw
// its first frame before it. The X server and the window manager map a
// window a few milliseconds after it is shown; work queued meanwhile (the
// store's refresh and every view that follows it) would otherwise run first
// and hold that frame back by as long as it takes. So would the repaint of
// another window asked for meanwhile (a panel whose lists changed, a face
// breathing): it waits too. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

namespace quillaro::app {

class FirstFrameGate : public QObject {
public:
    // Work waits no longer than this for a window that does not draw.
    static constexpr int kLongestWaitMs = 100;

    static FirstFrameGate& shared();

    // The window was just shown: work given to whenFree(), and the repaints
    // of the other windows, wait until it has drawn its first frame. Nothing
    // to wait for when it is on screen already.
    void expect(QWindow* window);
    // Runs `task` now, or once no window expected is still to draw.
    void whenFree(std::function<void()> task);
    // The repaints of `window` are never held: its frames are an answer the
    // user waits for (the pointer's glow, coming up as the card's window
    // maps behind it), and go before another window's first frame.
    void neverHold(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstFrameGate();
    void release();

    // Whether `window` is one still to draw its first frame.
    bool expecting(const QWindow* window) const;
    bool neverHeld(const QWidget* window) const;
    void holdRepaints(bool hold);

    std::vector<QPointer<QWindow>> expected_;
    std::vector<std::function<void()>> waiting_;
    // The windows whose repaint waits, asked for again on release.
    std::vector<QPointer<QWidget>> held_;
    std::vector<QPointer<QWidget>> unheld_;
    bool holding_ = false;
    QTimer deadline_;
};

}  // namespace quillaro::app
