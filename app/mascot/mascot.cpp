#include "app/mascot/mascot.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

#include "app/base/monotonic_clock.h"
#include "app/look/motion_gate.h"
#include "app/look/picture.h"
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
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Mascot::restartFrames);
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

void Mascot::setMood(MascotMood mood) {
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

void Mascot::setRate(double rate) {
    rate_ = rate;
    const double fps = small_ ? rate_ : 60;
    timer_.setInterval(fps > 0 ? int(std::lround(1000 / fps)) : 1000);
}

void Mascot::setSmall(bool small) {
    small_ = small;
    setRate(rate_);
}

void Mascot::setStill(bool still) {
    still_ = still;
    updateTimer();
}

void Mascot::updateTimer() {
    const bool run = isVisible() && !still_ && !sources_.gate->paused() && !QuietFaces::isQuiet(*this);
    if (run == timer_.isActive()) return;
    if (run) {
        timer_.start();
    } else {
        timer_.stop();
    }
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
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (frame != lastFrame_) {
        // A new frame is drawn directly: a face that moves every frame pays nothing for the picture.
        lastFrame_ = frame;
        lastPicture_ = QImage();
        if (pixels.height() < PoolPicture::splitRows) {
            paintMascot(painter, size(), layout_, frame);
            return;
        }
        // Tall enough for Qt to fan each of its fills out over threads.
        const QSizeF area = size();
        moving_.paint(painter, area, [&](QPainter& face) { paintMascot(face, area, layout_, frame); });
        return;
    }
    if (lastPicture_.size() != pixels || lastPicture_.devicePixelRatio() != ratio) {
        lastPicture_ = clearPicture(size(), ratio);
        QPainter picture(&lastPicture_);
        paintMascot(picture, size(), layout_, frame);
    }
    painter.drawImage(QPointF(), lastPicture_);
}

}  // namespace quillaro::app
