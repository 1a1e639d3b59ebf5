// The caret of the growing text input: a bar 2 px wide and one line high with
// rounded ends, in the text colour, solid for 0.55 s after every move and
// then blinking with a soft fade (1.1 s per cycle). It repaints only while it
// fades and runs no timer while hidden. Clicks pass through it.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include "core/base/clock.h"

namespace quillaro::app {

// The caret's opacity `elapsed` seconds after its last move.
double caretOpacity(double elapsed);

class CaretView : public QWidget {
public:
    explicit CaretView(QWidget* parent, const quillaro::Clock* clock = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // Starts the cycle afresh from its solid phase.
    void restartBlink();
    double opacity() const { return caretOpacity(clock_->now() - restartedAt_); }
    bool blinking() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void scheduleNextFrame();

    const quillaro::Clock* clock_;
    QColor color_ = Qt::white;
    double restartedAt_ = 0;
    QTimer timer_;
};

}  // namespace quillaro::app
