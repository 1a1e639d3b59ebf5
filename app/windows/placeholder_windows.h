// PlaceholderWindows: one plain window titled "Quillaro" in place of the
// popup and panel, so that the shortcut, a second launch and the developer
// switches show that they arrived. Everything else does nothing.
#pragma once

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/windows/shell_windows.h"

namespace quillaro::app {

class PlaceholderWindows : public ShellWindows {
public:
    // `summary` tells what the window lists (the chats waiting, say).
    explicit PlaceholderWindows(std::function<QString()> summary);

    bool popupVisible() const override;
    void togglePopup() override;
    void openPanel() override;
    void dismissPopup(bool restoreFocus) override;
    void escape() override { dismissPopup(true); }
    void panelKey(uint32_t) override {}
    void presentAlert(const quillaro::Alert&, const quillaro::AlertDelivery&) override {}
    void buildMenu() override {}
    void refresh() override;
    void screensChanged() override {}
    void showOnboarding() override {}
    void flash(const QString& text) override;
    void openSessionWindow(const quillaro::UUID& chat, const QRectF& from) override;
    void cleanUp() override { dismissPopup(false); }

private:
    std::function<QString()> summary_;
    std::unique_ptr<QWidget> window_;
    QLabel* text_ = nullptr;
    QLabel* notice_ = nullptr;
};

}  // namespace quillaro::app
