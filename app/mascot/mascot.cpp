#include "app/mascot/mascot.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

#include "app/base/frame_beat.h"
#include "app/base/monotonic_clock.h"
#include "app/look/draw_in_bands.h"
#include "app/look/motion_gate.h"
#include "app/look/picture.h"
#include "app/look/draw_on_pool.h"
#include "app/mascot/avatar_store.h"
#include "app/mascot/mascot_drawing.h"
#include "app/mascot/quiet_faces.h"

namespace quillaro::app {

namespace {

Mascot::Sources withDefaults(Mascot::Sources sources) {
    if (!sources.player) sources.player = &AvatarStore::player();
    if (!sources.clock) sources.clock = &MonotonicClock::shared();
    if (!sources.gate) sources.gate = &MotionGate::shared();
    return sources;
}

// The face in the room its shadow leaves around it.
void paintFace(QPainter& painter, QSizeF area, int margin, const MascotArt::Layout& layout, const MascotFrame& frame) {
    painter.save();
    painter.translate(margin, margin);
    paintMascot(painter, area - QSizeF(2 * margin, 2 * margin), layout, frame);
    painter.restore();
}

// The face with its shadow on a clear picture.
void paintPicture(QImage& picture, QSizeF area, const MascotArt::Layout& layout, const std::optional<DropShadow>& shadow,
                  const MascotFrame& frame) {
    QPainter face(&picture);
    paintFace(face, area, shadow ? shadow->margin() : 0, layout, frame);
    face.end();
    if (shadow) castShadow(picture, *shadow);
}

}  // namespace

Mascot::Mascot(MascotMood mood, QWidget* parent) : Mascot(mood, std::nullopt, Sources{}, parent) {}

Mascot::Mascot(MascotMood mood, std::optional<AvatarAnimation> animation, Sources sources, QWidget* parent)
    : QWidget(parent),
      sources_(withDefaults(sources)),
      layout_(MascotArt::layout(sources_.player->definition())),
      timeline_(mood, animation),
      frameTime_(now()) {
    setAccessibleName(QStringLiteral("Quillaro mascot"));
    setAttribute(Qt::WA_TranslucentBackground);
    connect(sources_.gate, &MotionGate::movingChanged, this, &Mascot::updateTimer);
    connect(sources_.gate, &MotionGate::reduceMotionChanged, this, [this] { restartFrames(); });
    setRate(rate_);
}

double Mascot::now() const { return sources_.clock->now(); }

// A new frame for the present moment.
void Mascot::restartFrames() {
    frameTime_ = now();
    update();
    updateTimer();
}

// The timer's frame, on the frames' own beat.
void Mascot::nextFrame() {
    frameTime_ = nextFrameTime(frameTime_, interval() / 1000.0, now());
    update();
    updateTimer();
}

void Mascot::setMood(MascotMood mood) {
    // The same mood again keeps the frames on their beat: a frame drawn
    // ahead for the next tick is still the one shown.
    if (mood == timeline_.mood()) return;
    timeline_.setMood(mood, now());
    restartFrames();
}

void Mascot::setAnimation(std::optional<AvatarAnimation> animation) {
    timeline_.setFixedAnimation(animation, now());
    restartFrames();
}

void Mascot::setTint(std::optional<QColor> tint) {
    look_.tint = tint;
    update();
}

void Mascot::setSeed(double seed) {
    look_.seed = seed;
    update();
}

void Mascot::setEyeOpen(qreal open) {
    look_.eyeOpen = open;
    update();
}

void Mascot::setGaze(QSizeF gaze) {
    look_.gaze = gaze;
    update();
}

int Mascot::frameInterval(double rate) { return rate > 0 ? int(std::lround(1000 / rate)) : 1000; }

int Mascot::interval() const { return frameInterval(small_ ? rate_ : 60); }

bool Mascot::isAnimating() const { return FrameBeat::every(interval()).hears(*this); }

void Mascot::setRate(double rate) {
    // Its frames move to the beat of the new rate.
    FrameBeat::every(interval()).stop(*this);
    rate_ = rate;
    updateTimer();
}

void Mascot::setSmall(bool small) {
    FrameBeat::every(interval()).stop(*this);
    small_ = small;
    updateTimer();
}

void Mascot::setStill(bool still) {
    still_ = still;
    updateTimer();
}

void Mascot::setShadow(std::optional<DropShadow> shadow) {
    if (shadow == shadow_) return;
    shadow_ = shadow;
    drawn_ = {};
    ahead_ = {};
    update();
}

void Mascot::updateTimer() {
    const bool run = isVisible() && !still_ && !sources_.gate->paused() && !QuietFaces::isQuiet(*this);
    if (run == isAnimating()) return;
    FrameBeat& beat = FrameBeat::every(interval());
    if (run) beat.listen(*this, [this] { nextFrame(); });
    else beat.stop(*this);
}

void Mascot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    frameTime_ = now();
    updateTimer();
}

void Mascot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

bool Mascot::event(QEvent* event) {
    if (event->type() == QuietFaces::changeEventType() || event->type() == QEvent::ParentChange) updateTimer();
    return QWidget::event(event);
}

void Mascot::paintEvent(QPaintEvent*) {
    ++framesPainted_;
    QPainter painter(this);
    const MascotFrame frame =
        liveFrame(*sources_.player, timeline_, look_, frameTime_, sources_.gate->reduceMotion());
    const qreal ratio = pictureRatio(painter);
    const QSizeF area = size();
    const QSize pixels = (area * ratio).toSize();
    if (pixels.height() >= kPoolSplitRows) {
        // Tall enough for Qt to fan each of its fills out over threads: drawn
        // on its pool's thread, where they are done at once, while the face
        // waits for its next frame.
        std::optional<MascotFrame> next;
        if (isAnimating())
            next = liveFrame(*sources_.player, timeline_, look_, frameTime_ + interval() / 1000.0,
                             sources_.gate->reduceMotion());
        ahead_.paint(painter, area, frame, next, [layout = layout_, shadow = shadow_, area](QImage& picture, const MascotFrame& drawn) {
            paintPicture(picture, area, layout, shadow, drawn);
            return QRectF(QPointF(), area);
        });
        return;
    }
    if (!shadow_) {
        // Drawn straight every time: at a fractional ratio a kept picture,
        // put down where the face lies between device pixels, covers them
        // otherwise than the drawing does, and the face would shift each
        // time something beside it is painted again.
        paintFace(painter, area, 0, layout_, frame);
        return;
    }
    Drawn& drawn = drawn_.at(ratio);
    const bool fresh = frame != drawn.frame;
    drawn.frame = frame;
    if (fresh || drawn.picture.size() != pixels) {
        if (drawn.picture.size() != pixels) drawn.picture = clearPicture(area, ratio);
        else drawn.picture.fill(Qt::transparent);
        paintPicture(drawn.picture, area, layout_, shadow_, frame);
    }
    drawInBands(painter, QRectF(QPointF(), area), drawn.picture);
}

}  // namespace quillaro::app
