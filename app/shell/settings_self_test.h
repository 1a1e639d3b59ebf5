// The settings self-test (QV_SETTINGS_TEST=path): compares the user's
// settings with what the running app does and writes a plain report, one
// check a line. With launch at login off it switches it on and off again a
// second apart and reports the login item's state after each step; it ends
// as it began.
#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/scheduler.h"
#include "app/store/settings_mirrors.h"
#include "core/settings/settings.h"

namespace quillaro::app {

class NotificationPermission;

struct SelfTestInputs {
    std::vector<std::string> keycaps;
    bool shortcutRegistered = false;
    QuillaroSettings settings;  // read when the test starts
    SettingsMirrors* mirrors = nullptr;
    bool engineMuted = false;
    bool updatesAvailable = false;
    QString version;
    std::function<bool()> startsAtLogin;  // the login item's state on the desktop now
    NotificationPermission* notifications = nullptr;
};

// Runs the test; `done` gets the report's text after it was written to `path`
// (a report that cannot be written is dropped).
void runSettingsSelfTest(SelfTestInputs inputs, const QString& path, Scheduler& scheduler,
                         std::function<void(const QString&)> done = nullptr);

// A quick reply list as the report writes it: ["a", "b \"c\""].
QString quotedList(const std::vector<std::string>& items);

}  // namespace quillaro::app
