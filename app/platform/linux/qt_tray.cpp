#include "app/platform/linux/qt_tray.h"

#include <QCursor>
#include <QMenu>

QtTray::QtTray() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && onActivated) onActivated();
        // An XEmbed tray has opened the menu by now; a StatusNotifierItem host
        // that draws no menu of its own asks for ours here.
        QMenu* menu = icon_.contextMenu();
        if (reason == QSystemTrayIcon::Context && menu && !menu->isVisible()) menu->popup(QCursor::pos());
    });
}

std::optional<QRectF> QtTray::geometry() const {
    // Empty when the host does not say (StatusNotifierItem hosts mostly do not).
    const QRect frame = icon_.geometry();
    if (frame.isEmpty()) return std::nullopt;
    return QRectF(frame);
}

void QtTray::show(const QIcon& icon, const QString& toolTip, QMenu* menu) {
    icon_.setIcon(icon);
    icon_.setToolTip(toolTip);
    icon_.setContextMenu(menu);
    // Shown even without a tray host: the icon docks when one appears.
    icon_.show();
}
