/*
 * Runs the particle scene from one starting moment: the constructor reads the clock into start_
 * and hands every sound and both callbacks to the scheduler as delays from there, while painting
 * turns the same clock into a frame number. The picture therefore keeps to the clock however
 * rarely it is painted. The handles kept in steps_ tie that schedule to the widget's life.
 * Painting goes through scene_, which is given the frame wanted now together with the one after
 * it.
 */
#include "app/onboarding/onboarding_intro.h"

#include <QPainter>

#include <cmath>

#include "app/onboarding/intro_art.h"
#include "app/windows/window_shape.h"

namespace quillaro::app {

using Kind = SoundSynth::Name::Kind;

OnboardingIntro::OnboardingIntro(InterfaceSounds& sounds, Scheduler& scheduler, const Clock& clock,
                                 std::function<void()> onCard, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), clock_(clock), scheduler_(scheduler), animator_(this, &clock), start_(clock.now()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto at = [this](double delay, std::function<void()> step) { steps_.push_back(scheduler_.after(delay, std::move(step))); };
    auto play = [&sounds](SoundSynth::Name name, float volume) { sounds.play(name, volume, 0, 0); };
    at(0.05, [play] { play(SoundSynth::Name::of(Kind::wake), 0.5f); });
    // Each note sounds as an agent reaches the centre.
    for (int i = 0; i < 4; ++i) at(2.635 + 0.255 * i, [play, i] { play(SoundSynth::Name::note(2 * i), 0.45f); });
    // The last of the four notes sounds at 2.635 + 3 × 0.255 = 3.4 s, so the burst follows it by
    // 0.085 s.
    at(3.485, [play] {
        play(SoundSynth::Name::of(Kind::pop), 0.55f);
        play(SoundSynth::Name::of(Kind::whoosh), 0.4f);
    });
    at(3.995, std::move(onCard));
    at(5.015, std::move(onDone));
    animator_.setSteady(true);
}

// steps_ keeps the handles of steps that have already run, so cancel() is given those too.
OnboardingIntro::~OnboardingIntro() {
    for (auto step : steps_) scheduler_.cancel(step);
}

double OnboardingIntro::elapsed() const { return clock_.now() - start_; }

void OnboardingIntro::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Made before the first frame rather than in one: the scene's pictures
    // at the window's ratio, the burst's dots and the first two frames.
    IntroArt::dots();
    QImage spot(1, 1, QImage::Format_ARGB32_Premultiplied);
    spot.setDevicePixelRatio(devicePixelRatioF());
    QPainter painter(&spot);
    paintScene(painter, elapsed());
}

void OnboardingIntro::paintEvent(QPaintEvent*) {
    const double t = elapsed();
    // Its last moments are empty, over the card coming in.
    if (t >= IntroArt::goneAt) return;
    QPainter painter(this);
    paintScene(painter, t);
}

// Rounds the time to a sixtieth: 0.51 s becomes frame 31, drawn as 31/60 s. Since the drawing uses
// the number and not `t`, a frame prepared ahead equals one drawn on demand.
void OnboardingIntro::paintScene(QPainter& painter, double t) {
    constexpr double rate = 60;
    const Frame frame{int(std::lround(t * rate)), WindowShape::cutting(*this)};
    const QSizeF area = size();
    scene_.paint(painter, area, frame, Frame{frame.number + 1, frame.cut}, [area](QImage& picture, const Frame& drawn) {
        QPainter scene(&picture);
        return IntroArt::draw(scene, area, drawn.number / rate, drawn.cut);
    });
}

}  // namespace quillaro::app
