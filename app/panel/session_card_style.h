// How a session card on the home dashboard shows its chat's status, which
// chats get a card, and where the working sheen and the pulse ring stand at a
// moment.
#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

#include "app/mascot/avatar_animation.h"
#include "app/store/view_types.h"

namespace quillaro::app {

struct SessionCardStyle {
    QColor tone;
    std::optional<QColor> ring;  // none: no ring
    QString badge;
    AvatarAnimation face = AvatarAnimation::sleeping;
    bool active = false;  // working or waiting for the user
    bool sheen = false;

    static SessionCardStyle of(quillaro::app::SessionStatus status, const QColor& tint);
};

namespace SessionCards {

inline constexpr size_t maxShown = 3;

// The chats needing the user, then those at work, then the rest, cut to three.
std::vector<quillaro::app::Session> shown(const std::vector<quillaro::app::Session>& needsYou,
                                          const std::vector<quillaro::app::Session>& active,
                                          const std::vector<quillaro::app::Session>& recent);

// "<title> · <status word>".
QString tooltip(const quillaro::app::Session& session);

// The sheen's left edge on a card `width` wide, at `t` seconds since 2001-01-01.
double sheenX(double t, double width, bool still);
inline constexpr double sheenWidth = 34;

struct RingLook {
    double side = 32;
    double opacity = 0.375;
};
RingLook ringAt(double t, bool still);

}  // namespace SessionCards

}  // namespace quillaro::app
