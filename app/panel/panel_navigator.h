// What the panel reads of the controller and asks of it: the route and the
// card's modes, and the actions that change them. The shell's window code
// implements it over the controller; the panel's tests use a small fake.
// Whoever implements it calls PanelCard::stateChanged() after any change.
#pragma once

#include <optional>

#include "app/store/view_types.h"

class QMenu;

namespace quillaro::app {

class PanelNavigator {
public:
    virtual ~PanelNavigator() = default;

    virtual Route route() const = 0;
    virtual bool expanded() const = 0;
    virtual std::optional<UUID> selectedSession() const = 0;
    // The direction of the last navigation: true forward.
    virtual bool navForward() const = 0;
    // Set for a short while after the card opened: route changes show at once.
    virtual bool routeInstant() const = 0;
    virtual bool pinned() const = 0;

    virtual void open(const UUID& chat) = 0;
    virtual void navigate(const Route& route, bool forward) = 0;
    virtual void back() = 0;
    virtual void goHome() = 0;
    virtual void toggleExpanded() = 0;
    virtual void togglePinned() = 0;
    virtual void dismiss() = 0;
    // A text field in the panel was clicked: the panel takes the keyboard.
    virtual void activateTextEntry() = 0;
    // The header was dragged: the card pins once its window moves.
    virtual void armDrag() = 0;
    // The tray menu's items, while the desktop shows no tray to hold them
    // (the header offers them then); none while a tray does.
    virtual QMenu* appMenu() const { return nullptr; }
};

}  // namespace quillaro::app
