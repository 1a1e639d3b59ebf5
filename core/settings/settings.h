// QuillaroSettings: the user's thirteen settings with their defaults, and
// their form in "settings.json".
#pragma once

#include <string>
#include <vector>

#include "core/gating/gating_policy.h"

namespace quillaro {

struct QuillaroSettings {
    bool glowEnabled = true;
    bool soundEnabled = false;
    bool systemNotificationsEnabled = false;
    bool quietMode = false;
    bool alertChip = true;
    std::string allowKey = "return";
    std::string denyKey = "d";
    double permissionTimeoutSeconds = 300;
    double replyTimeoutSeconds = 3600;
    GatingPolicy gating = GatingPolicy::defaults();
    std::vector<std::string> quickReplies = defaultQuickReplies();
    bool launchAtLogin = false;
    bool checkForUpdates = true;

    static constexpr double minTimeoutSeconds = 10;
    static constexpr double maxPermissionTimeoutSeconds = 600;
    static constexpr double maxReplyTimeoutSeconds = 86400;

    static std::vector<std::string> defaultQuickReplies();

    bool operator==(const QuillaroSettings&) const = default;
};

// All thirteen keys, each field under its own name.
JSONValue toJSON(const QuillaroSettings& settings);

struct DecodedSettings {
    QuillaroSettings settings;
    // Keys present with a value that could not be read (they took their
    // defaults); "" when the file is not a JSON object at all.
    std::vector<std::string> unreadableKeys;
};

// Reads the settings file's object key by key: a missing or null key, or one
// that cannot be read, takes its default while the others keep their values;
// unknown keys are ignored; the time-outs are clamped to their ranges.
DecodedSettings decodeSettings(const JSONValue& json);

}  // namespace quillaro
