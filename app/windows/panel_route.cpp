/*
 * Holds the panel's page as plain state in which a chat appears in one of two forms: a page of its
 * own, or the list with `selected_` set. openSession() picks the form by the width, and widen()
 * and narrow() turn one into the other. The width is not kept here, so callers pass it or report
 * its change.
 */
#include "app/windows/panel_route.h"

namespace quillaro::app {

void PanelRoute::start(const Route& route) {
    selected_.reset();
    forward_ = true;
    route_ = route;
}

void PanelRoute::navigate(const Route& to, bool forward) {
    forward_ = forward;
    route_ = to;
}

void PanelRoute::openSession(const UUID& chat, bool wide) {
    if (wide) {
        selected_ = chat;
        route_ = Route::sessions();
        return;
    }
    // Any page but the list counts as home, another chat's page included, so back() never leads
    // from chat to chat.
    sessionOrigin_ = route_.page == Route::Page::sessions ? Route::sessions() : Route::home();
    navigate(Route::session(chat), true);
}

void PanelRoute::back() {
    switch (route_.page) {
        case Route::Page::session: return navigate(sessionOrigin_, false);
        case Route::Page::home: return;
        default: return navigate(Route::home(), false);
    }
}

void PanelRoute::widen(const AppStore& store) {
    if (route_.page == Route::Page::session) {
        selected_ = route_.chat;
        route_ = Route::sessions();
    } else if (route_.page == Route::Page::home) {
        route_ = Route::sessions();
    } else if (!selected_) {
        // The first group with a chat decides; with all three empty nothing is selected.
        for (const auto& group : {store.needsYou(), store.active(), store.recent()})
            if (!group.empty()) {
                selected_ = group.front().id;
                break;
            }
    }
}

void PanelRoute::narrow() {
    if (route_.page == Route::Page::sessions && selected_) route_ = Route::session(*selected_);
}

void PanelRoute::forget(const UUID& chat) {
    if (route_ == Route::session(chat)) back();
    if (selected_ == chat) selected_.reset();
}

// A narrow list yields no chat, even with one selected.
std::optional<Session> PanelRoute::currentSession(const AppStore& store, bool wide) const {
    if (route_.page == Route::Page::session) return store.session(route_.chat);
    if (wide && route_.page == Route::Page::sessions && selected_) return store.session(*selected_);
    return std::nullopt;
}

}  // namespace quillaro::app
