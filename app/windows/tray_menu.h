// The tray item's menu and picture: the version line, opening the popup at
// the pointer or as the panel, onboarding, the agents, settings, the demo
// items when demo chats are allowed, and quitting; the picture carries the
// waiting count. Without a tray the panel's header offers the same menu.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QString>

#include <functional>
#include <memory>

#include "app/store/view_types.h"

namespace quillaro::app::TrayMenu {

struct Actions {
    std::function<void()> openAtCursor;
    std::function<void()> openPanel;
    std::function<void()> replayOnboarding;
    std::function<void()> agents;
    std::function<void()> settings;
    // Gives demo mode after the switch, for the item's check mark.
    std::function<bool()> toggleDemo;
    std::function<void(SessionStatus)> demoAlert;
    std::function<void()> quit;
};

std::unique_ptr<QMenu> build(const QString& version, bool demoAllowed, bool demoMode, Actions actions);

// The mascot's tray picture, with a badge while chats wait.
QIcon icon(int waiting);
// "N waiting for you", or "Quillaro" when none waits.
QString toolTip(int waiting);

}  // namespace quillaro::app::TrayMenu
