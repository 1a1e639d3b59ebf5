// PanelRoute: which page the panel shows and how it got there: the route,
// the direction of the last move (for the page's slide), the page a chat's
// page goes back to, and the chat selected beside the list while the panel
// is wide. Plain logic without widgets; the shell's windows own one and say
// when the panel opens, widens or narrows.
#pragma once

#include <optional>

#include "app/store/app_store.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class PanelRoute {
public:
    const Route& route() const { return route_; }
    bool forward() const { return forward_; }
    const std::optional<UUID>& selected() const { return selected_; }

    // A new opening on `route`: nothing selected, moving forward.
    void start(const Route& route);
    void navigate(const Route& to, bool forward);
    // Sets the route without a move of its own (the panel resizes meanwhile).
    void jump(const Route& to) { route_ = to; }
    // A chat of the list: the wide panel selects it beside the list, the
    // narrow one opens its page.
    void openSession(const UUID& chat, bool wide);
    // A chat's page goes back to where it was opened from, another page home.
    void back();
    // The panel widens: a chat's page and home become the list (with that
    // chat selected), and another page selects the first chat that waits,
    // works or was recent.
    void widen(const AppStore& store);
    // The panel narrows: the list with a chat selected becomes its page.
    void narrow();
    // The chat leaves: its page goes back and its selection goes.
    void forget(const UUID& chat);
    // The chat the panel shows: its page's, or the one selected beside the list.
    std::optional<Session> currentSession(const AppStore& store, bool wide) const;

private:
    Route route_ = Route::home();
    Route sessionOrigin_ = Route::home();
    std::optional<UUID> selected_;
    bool forward_ = true;
};

}  // namespace quillaro::app
