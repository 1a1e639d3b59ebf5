// A controller for the panel's tests: it keeps the route and modes the
// panel reads and records what the panel asks.
#pragma once

#include <functional>
#include <vector>

#include "app/panel/panel_navigator.h"

namespace quillaro::app {

class FakeNavigator final : public PanelNavigator {
public:
    Route route() const override { return route_; }
    bool expanded() const override { return expanded_; }
    std::optional<UUID> selectedSession() const override { return selected_; }
    bool navForward() const override { return forward_; }
    bool routeInstant() const override { return instant_; }
    bool pinned() const override { return pinned_; }

    void open(const UUID& chat) override {
        opened.push_back(chat);
        if (expanded_) selected_ = chat;
        else route_ = Route::session(chat);
        changed();
    }
    void navigate(const Route& route, bool forward) override {
        route_ = route;
        forward_ = forward;
        changed();
    }
    void back() override { navigate(Route::home(), false); }
    void goHome() override { navigate(Route::home(), false); }
    void toggleExpanded() override {
        expanded_ = !expanded_;
        changed();
    }
    void togglePinned() override {
        pinned_ = !pinned_;
        changed();
    }
    void dismiss() override { ++dismissals; }
    void activateTextEntry() override { ++textEntries; }
    void armDrag() override { ++drags; }
    QMenu* appMenu() const override { return menu; }

    void changed() {
        if (onChange) onChange();
    }

    Route route_ = Route::home();
    bool expanded_ = false;
    std::optional<UUID> selected_;
    bool forward_ = true;
    bool instant_ = false;
    bool pinned_ = false;
    std::vector<UUID> opened;
    int dismissals = 0, textEntries = 0, drags = 0;
    QMenu* menu = nullptr;  // the tray menu's items, as without a tray
    std::function<void()> onChange;
};

}  // namespace quillaro::app
