// A tray for tests: shows nothing, keeps what it was given.
#pragma once

#include "app/platform/tray.h"

namespace quillaro::app {

class FakeTray : public Tray {
public:
    bool isAvailable() const override { return available; }
    // Only the menu's address is kept, so the menu must outlive any use of `menu`. The icon given
    // here does not count in iconChanges, which setIcon() alone raises.
    void show(const QIcon& shownIcon, const QString& tip, QMenu* shownMenu) override {
        shown = true;
        icon = shownIcon;
        toolTip = tip;
        menu = shownMenu;
    }
    void setIcon(const QIcon& newIcon) override {
        icon = newIcon;
        ++iconChanges;
    }
    void setToolTip(const QString& tip) override { toolTip = tip; }
    std::optional<QRectF> geometry() const override { return frame; }

    void click() {
        if (onActivated) onActivated();
    }

    // Only reported through isAvailable(): show() records what it is given even when this is
    // false.
    bool available = true;
    bool shown = false;
    QIcon icon;
    QString toolTip;
    QMenu* menu = nullptr;
    int iconChanges = 0;
    std::optional<QRectF> frame;  // in Qt's space
};

}  // namespace quillaro::app
