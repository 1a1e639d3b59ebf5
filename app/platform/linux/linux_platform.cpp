// The platform services of a Linux desktop.

#include "app/platform/app_icon.h"
#include "app/platform/linux/dbus_notifications.h"
#include "app/platform/linux/linux_workspace.h"
#include "app/platform/linux/portal_desktop_preferences.h"
#include "app/platform/linux/qt_screens.h"
#include "app/platform/linux/qt_tray.h"
#include "app/platform/linux/user_defaults_file.h"
#include "app/platform/linux/x11_clipboard.h"
#include "app/platform/linux/x11_global_keys.h"
#include "app/platform/linux/x11_outside_input.h"
#include "app/platform/linux/x11_window_system.h"
#include "app/platform/linux/xdg_autostart.h"
#include "app/platform/linux/xdg_config.h"
#include "app/platform/linux/xkb_key_composer.h"
#include "app/platform/platform.h"
#include "core/connections/agent_detector.h"

namespace quillaro::app {

// Builds each service and hands its ownership to the returned Platform. The home folder steers the
// program search, the autostart entry and the notification settings, while the defaults file lies
// under the application support folder.
Platform Platform::forThisDesktop(const quillaro::QuillaroPaths& paths) {
    Platform platform;
    // Programs and applications are looked for where the user installs them.
    const auto& home = paths.agentsHome();
    // Kept in a local first because the workspace takes a reference to it. Moving the pointer into
    // the platform below hands over ownership without moving the object, so that reference stays
    // good, also when the Platform itself is moved. The window system must not be replaced while
    // the workspace is in use.
    auto windows = std::make_unique<X11WindowSystem>();
    platform.workspace = std::make_unique<LinuxWorkspace>(
        *windows, home, quillaro::AgentDetector::defaultApplicationDirectories(home),
        quillaro::AgentDetector::defaultBinaryDirectories(home));
    platform.windows = std::move(windows);
    platform.screens = std::make_unique<QtScreens>();
    platform.keys = std::make_unique<X11GlobalKeys>();
    platform.composer = std::make_unique<XkbKeyComposer>();
    platform.notifications =
        std::make_unique<DBusNotifications>(QString(), AppIcon::buildTreePicture(), xdgConfigFolders(home));
    platform.tray = std::make_unique<QtTray>();
    std::error_code unknown;  // no own path: launch at login stays unavailable
    // The kernel's link to the running executable gives its full path even when the program was
    // started by a bare name found through PATH.
    platform.loginItem = std::make_unique<XdgAutostart>(XdgAutostart::entryFile(home),
                                                        std::filesystem::read_symlink("/proc/self/exe", unknown));
    platform.preferences = std::make_unique<PortalDesktopPreferences>();
    platform.clipboard = std::make_unique<X11Clipboard>();
    platform.outside = std::make_unique<X11OutsideInput>();
    platform.defaults = std::make_unique<UserDefaultsFile>(paths.appSupport() / "defaults.json");
    return platform;
}

}  // namespace quillaro::app
