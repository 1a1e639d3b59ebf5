/*
 * Builds the tray's menu and makes the picture and tooltip for a waiting count. Each entry only
 * forwards its click to one of the caller's actions, so nothing here keeps state beyond the menu
 * itself. The caller owns the returned menu, and the actions live on inside its connections.
 */
#include "app/windows/tray_menu.h"

#include <QAction>

#include "app/look/menu_look.h"
#include "app/mascot/avatar_store.h"
#include "app/mascot/menu_bar_icon.h"

namespace quillaro::app::TrayMenu {

std::unique_ptr<QMenu> build(const QString& version, bool demoAllowed, bool demoMode, Actions actions) {
    auto menu = std::make_unique<QMenu>();
    // The handlers outlive this call, so each holds a share of one copy of the actions, which goes
    // when the last connection does.
    auto shared = std::make_shared<Actions>(std::move(actions));
    auto item = [&](QMenu* into, const QString& text, std::function<void()> act) {
        QAction* action = into->addAction(text);
        // With the menu as context object, the connection ends when the menu that holds the entry
        // is destroyed.
        QObject::connect(action, &QAction::triggered, into, [act = std::move(act)] { act(); });
        return action;
    };
    menu->addAction(version.isEmpty() ? QStringLiteral("Quillaro") : QStringLiteral("Quillaro ") + version)
        ->setEnabled(false);
    menu->addSeparator();
    item(menu.get(), QStringLiteral("Open at cursor"), [shared] { shared->openAtCursor(); });
    item(menu.get(), QStringLiteral("Open panel…"), [shared] { shared->openPanel(); });
    item(menu.get(), QStringLiteral("Replay onboarding"), [shared] { shared->replayOnboarding(); });
    item(menu.get(), QStringLiteral("Agents…"), [shared] { shared->agents(); });
    item(menu.get(), QStringLiteral("Settings…"), [shared] { shared->settings(); });
    if (demoAllowed) {
        // Not made by `item`, because the handler needs the action itself: Qt flips a checkable
        // action before `triggered`, and the handler then overwrites that mark with what
        // toggleDemo() returns.
        QAction* demo = menu->addAction(QStringLiteral("Show demo sessions"));
        demo->setCheckable(true);
        drawChecksOnTheDark(*menu);
        demo->setChecked(demoMode);
        // The mark follows the store, not the click.
        QObject::connect(demo, &QAction::triggered, menu.get(), [shared, demo] { demo->setChecked(shared->toggleDemo()); });
        QMenu* alerts = menu->addMenu(QStringLiteral("Demo alert"));
        const std::pair<const char*, SessionStatus> kinds[] = {{"Needs permission", SessionStatus::needsPermission},
                                                               {"Waiting for reply", SessionStatus::waitingReply},
                                                               {"Finished", SessionStatus::finished},
                                                               {"Error", SessionStatus::error}};
        // `status = status`: clang before 16 cannot capture a structured binding itself.
        for (const auto& [text, status] : kinds)
            item(alerts, QString::fromUtf8(text), [shared, status = status] { shared->demoAlert(status); });
    }
    menu->addSeparator();
    item(menu.get(), QStringLiteral("Quit Quillaro"), [shared] { shared->quit(); });
    return menu;
}

QIcon icon(int waiting) {
    // The first value turns on for any count above zero; the second is the count.
    return MenuBarIcon::icon(AvatarStore::player(), {waiting > 0, waiting});
}

QString toolTip(int waiting) {
    return waiting > 0 ? QStringLiteral("%1 waiting for you").arg(waiting) : QStringLiteral("Quillaro");
}

}  // namespace quillaro::app::TrayMenu
