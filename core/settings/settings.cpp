/*
 * Converts the settings to a JSON object and back. Decoding starts from a default-constructed
 * QuillaroSettings, overwrites the fields the object supplies, gathers the keys it could not read
 * and finally bounds the two time-outs. The encoder and the decoder each spell out the keys by
 * hand, so a new setting has to be added to both under the same name.
 */
#include "core/settings/settings.h"

#include <algorithm>

#include "core/json/json_coding.h"

namespace quillaro {

std::vector<std::string> QuillaroSettings::defaultQuickReplies() {
    return {"Continue working.", "Run the tests.", "Fix the remaining errors.", "Explain what you changed."};
}

JSONValue toJSON(const QuillaroSettings& s) {
    return JSONObjectBuilder()
        .add("glowEnabled", s.glowEnabled)
        .add("soundEnabled", s.soundEnabled)
        .add("systemNotificationsEnabled", s.systemNotificationsEnabled)
        .add("quietMode", s.quietMode)
        .add("alertChip", s.alertChip)
        .add("allowKey", s.allowKey)
        .add("denyKey", s.denyKey)
        .add("permissionTimeoutSeconds", s.permissionTimeoutSeconds)
        .add("replyTimeoutSeconds", s.replyTimeoutSeconds)
        .add("gating", toJSON(s.gating))
        .add("quickReplies", s.quickReplies)
        .add("launchAtLogin", s.launchAtLogin)
        .add("checkForUpdates", s.checkForUpdates)
        .build();
}

DecodedSettings decodeSettings(const JSONValue& json) {
    DecodedSettings decoded;
    if (!json.isObject()) {
        // SettingsStore prints this empty key as "(the whole file)"; the settings returned with it
        // are all defaults.
        decoded.unreadableKeys.push_back("");
        return decoded;
    }
    QuillaroSettings& s = decoded.settings;
    // Each field already holds its default when this runs, so a failed read only has to record the
    // key, and the reads after it still go ahead.
    auto read = [&](std::string_view key, auto& field) {
        if (!JSONObjectReader(json).withDefault(key, field).ok()) decoded.unreadableKeys.emplace_back(key);
    };
    read("glowEnabled", s.glowEnabled);
    read("soundEnabled", s.soundEnabled);
    read("systemNotificationsEnabled", s.systemNotificationsEnabled);
    read("quietMode", s.quietMode);
    read("alertChip", s.alertChip);
    read("allowKey", s.allowKey);
    read("denyKey", s.denyKey);
    read("permissionTimeoutSeconds", s.permissionTimeoutSeconds);
    read("replyTimeoutSeconds", s.replyTimeoutSeconds);
    read("gating", s.gating);
    read("quickReplies", s.quickReplies);
    read("launchAtLogin", s.launchAtLogin);
    read("checkForUpdates", s.checkForUpdates);
    // An out-of-range number is corrected without being reported as unreadable: 5 becomes 10 and
    // 900 becomes 600.
    s.permissionTimeoutSeconds = std::clamp(s.permissionTimeoutSeconds, QuillaroSettings::minTimeoutSeconds,
                                            QuillaroSettings::maxPermissionTimeoutSeconds);
    s.replyTimeoutSeconds =
        std::clamp(s.replyTimeoutSeconds, QuillaroSettings::minTimeoutSeconds, QuillaroSettings::maxReplyTimeoutSeconds);
    return decoded;
}

}  // namespace quillaro
