/*
 * Maps an alert's kind to a colour, then combines it with the settings and the popup's visibility,
 * keeping nothing between calls.
 */
#include "core/service/alert_policy.h"

namespace quillaro::AlertPolicy {

GlowColor color(Alert::Kind kind) {
    switch (kind) {
        case Alert::Kind::needsPermission: return GlowColor::amber;
        case Alert::Kind::waitingReply: return GlowColor::blue;
        case Alert::Kind::finished: return GlowColor::green;
        case Alert::Kind::error: return GlowColor::red;
    }
    return GlowColor::amber;
}

AlertDelivery delivery(const Alert& alert, const QuillaroSettings& settings, bool quillaroIsVisible) {
    if (settings.quietMode) return AlertDelivery::none;
    const bool answerable = alert.kind == Alert::Kind::needsPermission || alert.kind == Alert::Kind::waitingReply;
    // Only a waiting reply heeds turnEnded: with it set the glow is green, without it blue; a
    // permission alert stays amber either way.
    const GlowColor glow =
        alert.kind == Alert::Kind::waitingReply && alert.turnEnded ? GlowColor::green : color(alert.kind);
    AlertDelivery result;
    if (settings.glowEnabled) result.glow = glow;
    result.sound = settings.soundEnabled;
    result.notification = settings.systemNotificationsEnabled && !quillaroIsVisible;
    // A finished alert with the popup hidden can thus give a notification but no chip.
    result.chip = settings.alertChip && !quillaroIsVisible && answerable;
    return result;
}

}  // namespace quillaro::AlertPolicy
