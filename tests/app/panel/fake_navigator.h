// A controller for the panel's tests: it keeps the route and modes the
// panel reads and records what the panel asks. It goes back the way the
// application's controller does: from a chat to the page it was opened
// from, from any other page to the dashboard.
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
        if (expanded_) {
            selected_ = chat;
            changed();
            return;
        }
        origin_ = route_ == Route::sessions() ? Route::sessions() : Route::home();
        navigate(Route::session(chat), true);
    }
    void navigate(const Route& route, bool forward) override {
        route_ = route;
        forward_ = forward;
        changed();
    }
    void back() override {
        if (route_ == Route::home()) return;
        navigate(route_.page == Route::Page::session ? origin_ : Route::home(), false);
    }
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
    Route origin_ = Route::home();  // where the shown chat was opened from
    bool forward_ = true;
    bool instant_ = false;
    bool pinned_ = false;
    std::vector<UUID> opened;
    int dismissals = 0, textEntries = 0, drags = 0;
    QMenu* menu = nullptr;  // the tray menu's items, as without a tray
    std::function<void()> onChange;
};

}  // namespace quillaro::app
