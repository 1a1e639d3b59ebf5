// A coloured dot and the word for a chat's status. While the chat is working
// the dot pulses slowly (to 35 % and back, 0.9 s each way), from the moment
// the label comes on screen, unless motion is reduced.
#pragma once

#include <QWidget>
#include <optional>

#include "app/kit/animator.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class MotionGate;

class StatusLabel : public QWidget {
public:
    struct Sources {
        const quillaro::Clock* clock = nullptr;  // the animations' clock by default
        MotionGate* gate = nullptr;              // reduce motion; the shared gate by default
    };

    explicit StatusLabel(quillaro::app::SessionStatus status, QWidget* parent = nullptr);
    StatusLabel(quillaro::app::SessionStatus status, Sources sources, QWidget* parent = nullptr);

    void setStatus(quillaro::app::SessionStatus status);
    double dotOpacity() const;
    bool pulsing() const { return animator_.running(); }

    QSize sizeHint() const override;

    // The colour of a status's dot and word.
    static QColor colorOf(quillaro::app::SessionStatus status);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateMotion();

    quillaro::app::SessionStatus status_;
    MotionGate* gate_;
    Animator animator_;
    std::optional<double> pulseStart_;  // when the pulse began, on the animator's clock
};

// The pulse: from 1 down to 0.35 and back, ease-in-out 0.9 s each way.
double statusPulseOpacity(double elapsed);

}  // namespace quillaro::app
