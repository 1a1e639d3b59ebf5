// HandoffEffects: the ring burst out of the bar's mascot and the lights that
// fly from it down towards the card while a hand-off gathers. It covers the
// part of the popup canvas they reach (area()) and takes no clicks.
// Each frame is drawn from the clock: the rings from the time since the last
// burst, the lights from the flight's eased progress.
#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

#include "app/kit/animator.h"
#include "app/popup/handoff_model.h"

namespace quillaro::app {

class HandoffEffects : public QWidget {
    Q_OBJECT
public:
    // Where the lights leave from (the mascot) and land (under the bar).
    static QPointF lightsFrom();
    static QPointF lightsTo();
    // Where the widget sits on the canvas: the rings and the lights' arcs with their glow.
    static QRectF area();

    HandoffEffects(const HandoffModel& model, QWidget* parent = nullptr, const Clock* clock = nullptr);

    // Reads the model again; call on each of its changes.
    void refresh();

    // Seconds since the rings last fired; none before the first burst.
    std::optional<double> sinceBurst() const;
    // The lights' progress now, 0…1.
    double flight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint() const;

    const HandoffModel& model_;
    Animator animator_;
    bool on_ = false;
    int burst_ = 0;
    std::optional<double> firedAt_;
    AnimatedValue burstFrames_;  // keeps frames coming while the rings grow
    AnimatedValue fly_;
};

}  // namespace quillaro::app
