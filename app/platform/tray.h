// The app's icon in the desktop's tray, with its menu. Without a tray host
// the icon waits and docks when one appears; the app works without it.
#pragma once

#include <QIcon>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QMenu;

namespace quillaro::app {

class Tray {
public:
    virtual ~Tray() = default;

    virtual bool isAvailable() const = 0;
    // Shows the icon; the menu is not owned and must outlive the tray.
    virtual void show(const QIcon& icon, const QString& toolTip, QMenu* menu) = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    // Where the icon sits on screen (Qt's space), when the tray host tells.
    virtual std::optional<QRectF> geometry() const = 0;

    // A plain click on the icon (the menu opens by itself on the other button).
    std::function<void()> onActivated;
};

}  // namespace quillaro::app
