/*
 * Keeps the tray's picture and tooltip in step with the number of waiting chats in the store;
 * build() has to run first, since update() does nothing until there is a menu.
 */
#include "app/windows/tray_item.h"

namespace quillaro::app {

TrayItem::~TrayItem() {
    // The callback is stored in the platform's tray, so without this it would stay set after this
    // item is gone.
    if (platform_.tray) platform_.tray->onActivated = nullptr;
}

void TrayItem::build(const QString& version, bool demoAllowed, TrayMenu::Actions actions, std::function<void()> clicked) {
    menu_ = TrayMenu::build(version, demoAllowed, store_.demoMode(), std::move(actions));
    bellKey_.clear();
    if (platform_.tray) {
        platform_.tray->show(TrayMenu::icon(0), QStringLiteral("Quillaro"), menu_.get());
        bellKey_ = QStringLiteral("Quillaro0");
        platform_.tray->onActivated = std::move(clicked);
    }
}

QMenu* TrayItem::menuWithoutTray() const {
    if (platform_.tray && platform_.tray->isAvailable()) return nullptr;
    return menu_.get();
}

void TrayItem::update() {
    if (!platform_.tray || !menu_) return;
    const int waiting = waitingCount(store_.sessions());
    const QString key = QStringLiteral("Quillaro%1").arg(waiting);
    // The picture is made again only when the count changes; build() leaves "Quillaro0", so a
    // first update with none waiting keeps the icon.
    if (key != bellKey_) {
        platform_.tray->setIcon(TrayMenu::icon(waiting));
        bellKey_ = key;
    }
    platform_.tray->setToolTip(TrayMenu::toolTip(waiting));
}

}  // namespace quillaro::app
