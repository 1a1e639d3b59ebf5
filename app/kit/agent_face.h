// A small square face for one chat: a dark rounded tile with two eyes in the
// chat's tint whose shape tells its status (open pills while working, swelling
// when permission is needed, tilted while waiting for a reply, smiles when
// finished, flat lines when idle or ended, crosses on error). Working and
// permission faces move, at most 30 frames a second, in step with every other
// face since they run on the wall clock; the other statuses, and every face
// under reduce motion, are drawn once and stay still.
#pragma once

#include <QColor>
#include <QWidget>

#include "app/kit/animator.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class MotionGate;

class AgentFace : public QWidget {
public:
    struct Sources {
        const quillaro::Clock* clock = nullptr;  // wall time; the system clock by default
        MotionGate* gate = nullptr;              // reduce motion; the shared gate by default
    };

    AgentFace(QColor tint, quillaro::app::SessionStatus status, double size, QWidget* parent = nullptr);
    AgentFace(QColor tint, quillaro::app::SessionStatus status, double size, Sources sources,
              QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    void setStatus(quillaro::app::SessionStatus status);
    bool animating() const { return animator_.running(); }

    // One frame of a face `side` pixels across at `t` seconds since
    // 2001-01-01 00:00 UTC, into the square at the painter's origin.
    static void paint(QPainter& painter, double side, const QColor& tint, quillaro::app::SessionStatus status,
                      bool reduceMotion, double t);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMotion();
    bool reduceMotion() const;

    QColor tint_;
    quillaro::app::SessionStatus status_;
    double size_;
    const quillaro::Clock* clock_;
    MotionGate* gate_;
    Animator animator_;
};

}  // namespace quillaro::app
