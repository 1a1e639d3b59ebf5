/*
 * Derives one wait in seconds from the settings' two time-outs.
 */
#include "hook/held_wait.h"

#include <algorithm>

#include "core/settings/settings_store.h"

namespace quillaro {
namespace {

constexpr double kMinimumWait = 595;
constexpr double kMargin = 5;

}  // namespace

double heldEventWait(const QuillaroPaths& paths) {
    QuillaroSettings settings = SettingsStore(paths.settingsFile()).current();
    // Time-outs of 300 and 900 give 905; both below 595 give 600.
    return std::max({kMinimumWait, settings.permissionTimeoutSeconds, settings.replyTimeoutSeconds}) + kMargin;
}

}  // namespace quillaro
