/*
 * Turns an intro phase into what to draw, comparing phases by their order in the enum, so
 * reordering them changes every test of "from this phase on". One shared builder makes the face;
 * the panel and spotlight versions then adjust only the frame rate or the opacity. The content
 * fades share one helper for their delays.
 */
#include "app/popup/intro_look.h"

#include <algorithm>

namespace quillaro::app::IntroLook {

namespace {

bool hidden(IntroPhase phase) { return phase == IntroPhase::idle || phase == IntroPhase::glow; }

QPointF unitPoint(QPointF point, const QRectF& rect) {
    // A face without size has no inside: it grows from its middle.
    if (rect.width() <= 0 || rect.height() <= 0) return {0.5, 0.5};
    // A pointer at (110, 220) in a 40 by 40 face at (100, 200) gives (0.25, 0.5). Nothing is
    // clamped: a pointer outside the face gives a value below 0 or above 1.
    return {(point.x() - rect.left()) / rect.width(), (point.y() - rect.top()) / rect.height()};
}

Face face(IntroPhase phase, const WindowPlacement::IntroGeometry& intro, const QRectF& settledRect) {
    Face f;
    f.rect = revealed(phase) ? settledRect : intro.face;
    // Measured in the intro's own face even once `rect` is the settled one, so the anchor stays
    // the same through the phases and does not jump while the scale is still moving.
    f.anchor = unitPoint(intro.pointer, intro.face);
    f.scale = hidden(phase) ? 0.04 : 1;
    f.opacity = hidden(phase) ? 0 : 1;
    f.shadowOpacity = revealed(phase) ? 0 : 0.3;
    f.eyeOpen = phase >= IntroPhase::eyes ? 1 : 0;
    return f;
}

Animation afterMorph(Animation animation, IntroPhase phase, double delay) {
    // Only a phase from the morph up to, but not including, done gets the delay.
    return revealed(phase) && !settled(phase) ? animation.delayed(delay) : animation;
}

}  // namespace

bool revealed(IntroPhase phase) { return phase >= IntroPhase::morph; }
bool settled(IntroPhase phase) { return phase == IntroPhase::done; }
double revealProgress(IntroPhase phase) { return revealed(phase) ? 1 : 0; }

Face panelFace(IntroPhase phase, const WindowPlacement::IntroGeometry& intro) {
    Face f = face(phase, intro, panelHeaderFace);
    f.rate = settled(phase) ? 12 : 30;
    return f;
}

Face spotlightFace(IntroPhase phase, const WindowPlacement::IntroGeometry& intro, bool targetFaceShown,
                  const QRectF& slot) {
    Face f = face(phase, intro, slot);
    // Not before the intro is over: during the morph the mascot must stay visible to travel to the
    // slot, even when another face will stand there.
    if (targetFaceShown && settled(phase)) f.opacity = 0;
    return f;
}

Animation panelContentFade(IntroPhase phase) { return afterMorph(Animation::easeOut(0.24), phase, 0.14); }
Animation barOutline() { return Animation::easeOut(0.1); }
// 0.16 s after the morph began when the outline took its 0.1 s.
Animation barContentFade(IntroPhase phase) {
    // 0.16 - 0.1 leaves a delay of 0.06 s, counted from the grown outline.
    return afterMorph(Animation::easeOut(0.22), phase, 0.16 - barOutline().duration());
}
Animation hubEntrance(IntroPhase phase) { return afterMorph(Motion::land, phase, 0.2); }
double hubScale(IntroPhase phase) { return revealed(phase) ? 1 : 0.5; }

Animation step(IntroPhase phase) {
    switch (phase) {
        case IntroPhase::glow: return Animation::easeOut(0.16);
        case IntroPhase::face: return Animation::spring(0.4, 0.62);
        case IntroPhase::eyes: return Animation::spring(0.28, 0.45);
        case IntroPhase::morph: return Animation::spring(0.46, 0.84);
        case IntroPhase::idle:
        case IntroPhase::done: break;
    }
    // Idle and done have no movement of their own, so they get an animation of no length.
    return Animation::linear(0);
}

MascotMood mood(const std::vector<Session>& chats) {
    auto any = [&](SessionStatus status) {
        return std::any_of(chats.begin(), chats.end(), [&](const Session& chat) { return chat.status == status; });
    };
    // Each test scans the whole list, so a permission request wins even when a chat waiting for a
    // reply comes before it. An empty list gives watching.
    if (any(SessionStatus::needsPermission)) return MascotMood::permission;
    if (any(SessionStatus::waitingReply)) return MascotMood::reply;
    return MascotMood::watching;
}

}  // namespace quillaro::app::IntroLook
