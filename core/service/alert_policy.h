// AlertPolicy: how one alert is delivered — pointer glow in its colour, sound,
// system notification and alert chip, each on its own — from the user's alert
// settings and whether the application's popup is on screen.
#pragma once

#include <optional>

#include "core/base/enum_names.h"
#include "core/service/alert.h"
#include "core/settings/settings.h"

namespace quillaro {

enum class GlowColor { amber, blue, green, red };

template <>
struct EnumNames<GlowColor> {
    static constexpr std::array<std::string_view, 4> names{"amber", "blue", "green", "red"};
};

struct AlertDelivery {
    std::optional<GlowColor> glow;  // absent: no glow
    bool sound = false;             // the alert sound of the alert's kind
    bool notification = false;     // a system notification
    bool chip = false;             // the alert chip beside the pointer

    static const AlertDelivery none;
    bool isSilent() const { return !glow && !sound && !notification && !chip; }

    bool operator==(const AlertDelivery&) const = default;
};

inline const AlertDelivery AlertDelivery::none{};

namespace AlertPolicy {

// needsPermission amber, waitingReply blue, finished green, error red.
GlowColor color(Alert::Kind kind);

// Reads the five alert switches of the settings. Quiet mode silences
// everything. Otherwise glow and sound follow their switches; the notification
// and the chip only while the popup is hidden, and the chip only for alerts the
// user can answer. A reply held at the end of a turn glows in the finished
// colour. Pure; any thread.
AlertDelivery delivery(const Alert& alert, const QuillaroSettings& settings, bool quillaroIsVisible);

}  // namespace AlertPolicy
}  // namespace quillaro
