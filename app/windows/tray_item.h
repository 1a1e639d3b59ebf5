// TrayItem: the app's item in the desktop's tray: its menu, and its picture
// and tooltip that carry how many chats wait for the user. Without a tray
// the menu is still built, for the panel's header to offer. GUI thread;
// owned by the shell's windows.
#pragma once

#include <QMenu>
#include <QString>

#include <functional>
#include <memory>

#include "app/platform/platform.h"
#include "app/store/app_store.h"
#include "app/windows/tray_menu.h"

namespace quillaro::app {

class TrayItem {
public:
    TrayItem(Platform& platform, AppStore& store) : platform_(platform), store_(store) {}
    ~TrayItem();
    TrayItem(const TrayItem&) = delete;
    TrayItem& operator=(const TrayItem&) = delete;

    // Builds the menu and shows the item; a click on the item runs `clicked`.
    void build(const QString& version, bool demoAllowed, TrayMenu::Actions actions, std::function<void()> clicked);
    // The picture and tooltip follow the number of chats that wait.
    void update();
    QMenu* menu() const { return menu_.get(); }
    // The menu while the desktop shows no tray; none while it does.
    QMenu* menuWithoutTray() const;

private:
    Platform& platform_;
    AppStore& store_;
    std::unique_ptr<QMenu> menu_;
    QString bellKey_;  // the picture shown, by its count
};

}  // namespace quillaro::app
