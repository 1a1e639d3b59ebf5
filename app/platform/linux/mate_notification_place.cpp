/*
 * Reads MATE's popup location through GSettings and calls back when it changes. The constructor
 * fills settings_ only when the schema and its string key are installed; read() and the destructor
 * take a null one to mean there is nothing to ask or release. read() hands the text to of() and
 * supplies the default for what that does not know.
 */
#include "app/platform/linux/mate_notification_place.h"

// GLib names a structure's member "signals", which Qt makes a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <array>
#include <utility>

#include "core/base/system_log.h"

namespace quillaro::app {

namespace {

constexpr const char* kMateSchema = "org.mate.NotificationDaemon";
// The signal name in the constructor repeats this key, so the two must change together.
constexpr const char* kMateKey = "popup-location";
constexpr NotificationPlace kMateDefault{NotificationCorner::topRight, {}};

const std::array<std::pair<const char*, NotificationCorner>, 4> kMateLocations{{
    {"top_left", NotificationCorner::topLeft},
    {"top_right", NotificationCorner::topRight},
    {"bottom_left", NotificationCorner::bottomLeft},
    {"bottom_right", NotificationCorner::bottomRight},
}};

}  // namespace

MateNotificationPlace::MateNotificationPlace(std::function<void()> changed) : changed_(std::move(changed)) {
    // Looked up first: GSettings ends the program for a schema that is not installed.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // TRUE searches the parent sources too. The result is a reference owned here and released
    // below.
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kMateSchema, TRUE) : nullptr;
    if (!schema) return;
    if (g_settings_schema_has_key(schema, kMateKey)) {
        GSettingsSchemaKey* key = g_settings_schema_get_key(schema, kMateKey);
        // g_settings_get_string() in read() requires a string key, so another type leaves
        // settings_ null.
        if (g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_STRING))
            settings_ = g_settings_new_full(schema, nullptr, nullptr);
        g_settings_schema_key_unref(key);
    }
    g_settings_schema_unref(schema);
    if (!settings_) return;
    // The swapped form passes `this` as the first argument, and the '+' turns the lambda into a
    // plain function pointer. GSettings promises the signal only for a key read since the handler
    // was connected, so call read() once to be told of changes.
    g_signal_connect_swapped(settings_, "changed::popup-location", G_CALLBACK(+[](MateNotificationPlace* self) {
                                 if (self->changed_) self->changed_();
                             }),
                             this);
}

MateNotificationPlace::~MateNotificationPlace() {
    if (!settings_) return;
    // Disconnected first, because the unref need not be the last one and the handler holds `this`.
    g_signal_handlers_disconnect_by_data(settings_, this);
    g_object_unref(settings_);
}

NotificationPlace MateNotificationPlace::read() const {
    if (!settings_) return kMateDefault;
    // The caller owns this string; it is copied into `value` before it is freed.
    gchar* location = g_settings_get_string(settings_, kMateKey);
    const QString value = QString::fromUtf8(location);
    g_free(location);
    if (auto place = of(value)) return *place;
    logToSystem("MATE's notification location \"" + value.left(64).toStdString() +
                "\" is not understood: its top right is kept clear");
    return kMateDefault;
}

std::optional<NotificationPlace> MateNotificationPlace::of(const QString& location) {
    // The daemon takes an empty one for its default.
    if (location.isEmpty()) return kMateDefault;
    for (const auto& [name, corner] : kMateLocations)
        if (location == QLatin1String(name)) return NotificationPlace{corner, {}};
    // Absent, unlike the default for an empty text, so that read() can log the unknown name.
    return std::nullopt;
}

}  // namespace quillaro::app
