/*
 * Maps a chat's status to its card's colours, badge word and face, picks the chats that get a
 * card, and computes sheen and ring from the time passed in. No state is kept between calls.
 */
#include "app/panel/session_card_style.h"

#include <cmath>
#include <numbers>

#include "app/look/palette.h"

namespace quillaro::app {

// The braces fill tone, ring, badge, face, active and sheen by position, so the order of the
// struct's fields matters.
SessionCardStyle SessionCardStyle::of(SessionStatus status, const QColor& tint) {
    switch (status) {
    case SessionStatus::working:
        return {Palette::green(), tint, QStringLiteral("WORKING"), AvatarAnimation::working, true, true};
    case SessionStatus::needsPermission:
        return {Palette::amber(), Palette::amber(), QStringLiteral("ASKING"), AvatarAnimation::surprised, true, false};
    case SessionStatus::waitingReply:
        return {Palette::blue(), Palette::blue(), QStringLiteral("REPLY"), AvatarAnimation::listening, true, false};
    case SessionStatus::finished: {
        QColor tone = Palette::green();
        tone.setAlphaF(0.8f);
        return {tone, std::nullopt, QStringLiteral("DONE"), AvatarAnimation::sleeping, false, false};
    }
    case SessionStatus::idle:
        return {Palette::muted(), std::nullopt, QStringLiteral("IDLE"), AvatarAnimation::sleeping, false, false};
    case SessionStatus::error:
        return {Palette::red(), std::nullopt, QStringLiteral("ERROR"), AvatarAnimation::sleeping, false, false};
    case SessionStatus::ended:
        break;
    }
    return {Palette::muted(), std::nullopt, QStringLiteral("ENDED"), AvatarAnimation::sleeping, false, false};
}

namespace SessionCards {

std::vector<Session> shown(const std::vector<Session>& needsYou, const std::vector<Session>& active,
                           const std::vector<Session>& recent) {
    std::vector<Session> list;
    for (const auto* group : {&needsYou, &active, &recent})
        for (const Session& chat : *group) {
            // With two chats needing the user and two active, the second active one and all recent
            // ones are left out.
            if (list.size() == maxShown) return list;
            list.push_back(chat);
        }
    return list;
}

QString tooltip(const Session& session) { return session.title + QStringLiteral(" · ") + statusLabel(session.status); }

namespace {
double fraction(double x) { return x - std::floor(x); }
}  // namespace

// fraction() stays from 0 up to 1 even for a negative t. At width 300 the edge runs from -34,
// fully off the left, to 300, off the right, in 2.4 s; still holds it at 133, the middle.
double sheenX(double t, double width, bool still) {
    const double p = still ? 0.5 : fraction(t / 2.4);
    return p * (width + sheenWidth) - sheenWidth;
}

// The side swings between 30 and 34 while opacity runs against it from 0.55 to 0.2, once in 2.6 s;
// still gives the midpoint, 32 and 0.375.
RingLook ringAt(double t, bool still) {
    const double p = still ? 0.5 : 0.5 + 0.5 * std::sin(2 * std::numbers::pi * t / 2.6);
    return {30 + 4 * p, 0.55 - 0.35 * p};
}

}  // namespace SessionCards

}  // namespace quillaro::app
