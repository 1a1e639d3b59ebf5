// OnboardingIntro: the particle scene before the first card. It draws
// IntroArt frame by frame, plays its sounds and calls onCard at 3.995 s and
// onDone at 5.015 s. Its schedule goes with it: once the intro is destroyed
// (Escape, a replay), nothing more plays and nothing is called.
#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "app/base/scheduler.h"
#include "app/kit/animator.h"
#include "app/look/frames_ahead.h"
#include "app/onboarding/interface_sounds.h"

namespace quillaro::app {

class OnboardingIntro : public QWidget {
public:
    OnboardingIntro(quillaro::app::InterfaceSounds& sounds, quillaro::app::Scheduler& scheduler,
                    const quillaro::Clock& clock, std::function<void()> onCard, std::function<void()> onDone,
                    QWidget* parent = nullptr);
    ~OnboardingIntro() override;

    // Seconds since the scene began.
    double elapsed() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Paints the frame for `t` seconds into the scene and starts the next.
    void paintScene(QPainter& painter, double t);

    const quillaro::Clock& clock_;
    quillaro::app::Scheduler& scheduler_;
    Animator animator_;
    double start_;
    std::vector<quillaro::app::Scheduler::Handle> steps_;
    // A frame of the scene: its number on a beat of 60 a second, and whether
    // the window is cut to its opaque pixels.
    struct Frame {
        int number;
        bool cut;
        bool operator==(const Frame&) const = default;
    };
    FramesAhead<Frame> scene_;
};

}  // namespace quillaro::app
