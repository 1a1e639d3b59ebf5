// The tray icon through Qt (StatusNotifierItem or XEmbed, whichever the
// desktop offers).
#pragma once

#include <QSystemTrayIcon>

#include "app/platform/tray.h"

class QtTray : public Tray {
public:
    QtTray();

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    void show(const QIcon& icon, const QString& toolTip, QMenu* menu) override;
    void setIcon(const QIcon& icon) override { icon_.setIcon(icon); }
    void setToolTip(const QString& toolTip) override { icon_.setToolTip(toolTip); }
    // Where the tray shows the icon, in screen pixels; empty while no tray does.
    QRect geometry() const { return icon_.geometry(); }

private:
    QSystemTrayIcon icon_;
};
