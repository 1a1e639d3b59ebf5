// MotionGate: the application-wide conditions under which animated faces
// hold still. `moving` is true while one of our floating windows (a
// CursorPanel or the OnboardingWindow) is dragged and until 0.2 s after its
// last move, so a drag costs one redraw at its start and one at its end
// instead of a redraw of every face per frame. `reduceMotion` mirrors the
// desktop's reduce-motion preference, fed by whoever reads that preference.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace quillaro::app {

class MotionGate : public QObject {
    Q_OBJECT
public:
    // Decides whether a moved top-level window is one the gate watches.
    using WindowFilter = std::function<bool(const QWidget&)>;

    // The program's gate, made on first use; it watches CursorPanel and
    // OnboardingWindow (by their meta-object class names, so it needs
    // neither class).
    static MotionGate& shared();

    // A gate of its own, for tests: it watches the windows that `watches`
    // accepts and clears `moving` `settleMs` after the last move.
    MotionGate(WindowFilter watches, int settleMs);

    bool moving() const { return moving_; }
    bool reduceMotion() const { return reduceMotion_; }
    // Either condition: animated views draw no new frames while it holds.
    bool paused() const { return moving_ || reduceMotion_; }

    void setReduceMotion(bool on);

    // True for the windows of the classes the shared gate watches.
    static bool isFloatingWindow(const QWidget& window);

signals:
    // Once per drag at its start and once at its end, not once per move.
    void movingChanged(bool moving);
    void reduceMotionChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowMoved();

    WindowFilter watches_;
    QTimer settle_;
    bool moving_ = false;
    bool reduceMotion_ = false;
};

}  // namespace quillaro::app
