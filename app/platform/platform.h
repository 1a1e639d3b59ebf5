// Every platform service the app uses, in one bundle that the start-up hands
// to the controller. The desktop's implementations come from forThisDesktop();
// tests build the bundle from the fakes of app/platform/fake.
#pragma once

#include <filesystem>
#include <memory>

#include "app/platform/clipboard.h"
#include "app/platform/desktop_preferences.h"
#include "app/platform/global_keys.h"
#include "app/platform/key_composer.h"
#include "app/platform/login_item.h"
#include "app/platform/notifications.h"
#include "app/platform/outside_input.h"
#include "app/platform/screens.h"
#include "app/platform/tray.h"
#include "app/platform/user_defaults.h"
#include "app/platform/window_system.h"
#include "app/platform/workspace.h"
#include "core/model/quillaro_paths.h"

namespace quillaro::app {

struct Platform {
    std::unique_ptr<Screens> screens;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<GlobalKeys> keys;
    std::unique_ptr<KeyComposer> composer;
    std::unique_ptr<Notifications> notifications;
    std::unique_ptr<Tray> tray;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<DesktopPreferences> preferences;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<OutsideInput> outside;
    std::unique_ptr<UserDefaults> defaults;

    // The services of this desktop (X11, the session bus, XDG files) for the
    // app whose files live under `paths`. Needs a QApplication.
    static Platform forThisDesktop(const quillaro::QuillaroPaths& paths);
};

}  // namespace quillaro::app
