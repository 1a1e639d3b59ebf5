// The views the application's windows host: the panel card with its pages
// (home, chats, agents, settings) for the panel, the popup at the pointer,
// and a chat's own window.
#pragma once

#include <functional>

#include "app/chat/session_window_factory.h"
#include "app/popup/popup_spotlight.h"
#include "app/settings/settings_page.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app {

struct AppViews {
    CursorWindows::Views views;
    // Call after the global shortcut or its recording changed: the settings
    // page on show reads it again.
    std::function<void()> shortcutChanged;
};

AppViews appViews(AppStore& store, ChatParts chat, SettingsPageLinks settings, PopupParts popup);

}  // namespace quillaro::app
