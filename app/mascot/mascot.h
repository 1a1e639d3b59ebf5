// Mascot: the animated face. Given a mood it plays the mood's animation
// through the shared avatar player, celebrates a finish, wakes after sleep,
// fades between animations and draws each frame with the mascot art, with
// its shadow if it casts one. It draws no new frames while it is hidden, while the motion gate is paused (a
// drag of a floating window, reduce motion), while the caller holds it
// `still`, or inside a container with quiet faces; the last frame stays.
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

#include "app/look/drop_shadow.h"
#include "app/look/frames_ahead.h"
#include "app/look/kept_per_ratio.h"
#include "app/mascot/mascot_art.h"
#include "app/mascot/mascot_frame.h"
#include "app/mascot/mascot_timeline.h"

namespace quillaro {
class AvatarPlayer;
class Clock;
}  // namespace quillaro

namespace quillaro::app {
class MotionGate;

class Mascot : public QWidget {
    Q_OBJECT
    // Animatable: a QPropertyAnimation on them moves the eyes smoothly.
    Q_PROPERTY(qreal eyeOpen READ eyeOpen WRITE setEyeOpen)
    Q_PROPERTY(QSizeF gaze READ gaze WRITE setGaze)

public:
    // What a face draws with and what it listens to; the defaults are the
    // application's shared player, the animations' monotonic clock and the
    // shared gate. (The face keeps its own frames: their rate is the
    // caller's, and they come on the frame beat of that rate, with those of
    // every other view at that rate, and stop before the next when it pauses.)
    struct Sources {
        const quillaro::AvatarPlayer* player = nullptr;
        const quillaro::Clock* clock = nullptr;
        MotionGate* gate = nullptr;
    };

    explicit Mascot(MascotMood mood = MascotMood::watching, QWidget* parent = nullptr);
    // `animation`: one the caller fixes from the start (none lets the mood choose).
    Mascot(MascotMood mood, std::optional<AvatarAnimation> animation, Sources sources, QWidget* parent = nullptr);

    MascotMood mood() const { return timeline_.mood(); }
    void setMood(MascotMood mood);
    // An animation the caller fixes; none lets the mood choose.
    void setAnimation(std::optional<AvatarAnimation> animation);
    void setTint(std::optional<QColor> tint);
    void setSeed(double seed);
    qreal eyeOpen() const { return look_.eyeOpen; }
    void setEyeOpen(qreal open);
    QSizeF gaze() const { return look_.gaze; }
    void setGaze(QSizeF gaze);
    // Frames per second: `rate` (default 30) when small, 60 otherwise.
    void setRate(double rate);
    // Milliseconds between frames at `rate` frames per second.
    static int frameInterval(double rate);
    void setSmall(bool small);
    void setStill(bool still);
    // A shadow drawn with each frame, in the face's own picture: the widget
    // is then that much larger on each side (shadowMargin) than its figure.
    void setShadow(std::optional<DropShadow> shadow);
    int shadowMargin() const { return shadow_ ? shadow_->margin() : 0; }

    // Whether its frames come, and how many were painted: for tests and benchmarks.
    bool isAnimating() const;
    int framesPainted() const { return framesPainted_; }

    QSize sizeHint() const override { return {64, 64}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    double now() const;
    void restartFrames();
    void nextFrame();
    void updateTimer();
    // Milliseconds between its frames.
    int interval() const;

    Sources sources_;
    MascotArt::Layout layout_;
    MascotTimeline timeline_;
    MascotLook look_;
    double rate_ = 30;
    bool small_ = true;
    bool still_ = false;
    std::optional<DropShadow> shadow_;
    double frameTime_;  // the time the shown frame is drawn for
    // The last frame drawn with its shadow at a pixel ratio, and its
    // picture: a parent that repaints between the face's own frames (an
    // entrance fading the card the face sits on) copies it instead of
    // blurring the shadow again.
    struct Drawn {
        std::optional<MascotFrame> frame;
        QImage picture;
    };
    KeptPerRatio<Drawn> drawn_;
    // A face tall enough for Qt to split its fills over threads: each frame
    // drawn on the pool one frame ahead.
    FramesAhead<MascotFrame> ahead_;
    int framesPainted_ = 0;
};

}  // namespace quillaro::app
