// ShellWindows: what the controller asks of its windows (the popup with its
// panel card, the tray item and menu, the pointer glow, the alert chip, the
// session windows and onboarding). The controller decides when; the windows
// place, draw and animate. PlaceholderWindows stands in until they exist.
#pragma once

#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

#include "core/model/uuid.h"
#include "core/service/alert.h"
#include "core/service/alert_policy.h"

namespace quillaro::app {

class ShellWindows {
public:
    virtual ~ShellWindows() = default;

    virtual bool popupVisible() const = 0;
    // The global shortcut: opens the popup at the pointer, or closes it.
    virtual void togglePopup() = 0;
    // The popup as the panel card on its home page.
    virtual void openPanel() = 0;
    virtual void dismissPopup(bool restoreFocus) = 0;
    // Escape while the unpinned popup shows.
    virtual void escape() = 0;
    // A panel key typed into the popup (a digit, Return or D).
    virtual void panelKey(uint32_t keyCode) = 0;
    // The glow and the chip of one delivered alert.
    virtual void presentAlert(const quillaro::Alert& alert, const quillaro::AlertDelivery& delivery) = 0;
    // The tray item and its menu, once at start.
    virtual void buildMenu() = 0;
    // After a burst of changes has settled: the panel keys and the tray's attention state.
    virtual void refresh() = 0;
    virtual void screensChanged() = 0;
    virtual void showOnboarding() = 0;
    // The one-line outcome notice.
    virtual void flash(const QString& text) = 0;
    // A chat's own window, growing out of `from` (bottom-left space).
    virtual void openSessionWindow(const quillaro::UUID& chat, const QRectF& from) = 0;
    // At quit: session windows closed, pending steps cancelled, the alert hidden.
    virtual void cleanUp() = 0;
    // The popup takes the keyboard (recording a shortcut, typing in it).
    virtual void activateTextEntry() {}
    // Whether a panel key typed into `receiver` (the widget with the
    // keyboard) is the panel's: only in the panel card that has the keyboard.
    virtual bool takesPanelKeys(const QWidget& /*receiver*/) const { return false; }
    // Opens the popup on this chat (a notification's review of its request).
    virtual void openOnChat(const quillaro::UUID& /*chat*/) {}
    // Makes, hidden, what the first opening and the first alert would
    // otherwise make while the user waits: their windows.
    virtual void warm() {}

    // The popup (or the panel) opens.
    std::function<void()> onOpening;
    // The popup starts to close (a shortcut being recorded stops then).
    std::function<void()> onDismiss;
    // The popup has closed.
    std::function<void()> onClosed;
    // A window the popup's bar opens clear of (the onboarding card), in the
    // bottom-left space, while there is one.
    std::function<std::optional<QRectF>()> keepClearOf;
};

}  // namespace quillaro::app
