// The struts of the docks and bars on the X screen, read where the window
// manager keeps them: on its own top-level windows or on the clients inside
// its frames (i3 reparents i3bar's dock window).
#pragma once

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

#include "app/platform/edge_struts.h"
#include "app/platform/linux/x11_properties.h"
#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace x11struts {

inline xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
}

inline xcb_atom_t atom(xcb_connection_t* connection, xcb_intern_atom_cookie_t asked) {
    auto reply = xcbReply(xcb_intern_atom_reply(connection, asked, nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

inline std::vector<xcb_window_t> children(xcb_connection_t* connection, const std::vector<xcb_window_t>& parents) {
    std::vector<xcb_query_tree_cookie_t> asked;
    for (xcb_window_t parent : parents) asked.push_back(xcb_query_tree(connection, parent));
    std::vector<xcb_window_t> found;
    for (auto cookie : asked) {
        auto tree = xcbReply(xcb_query_tree_reply(connection, cookie, nullptr));
        if (!tree) continue;
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        found.insert(found.end(), list, list + xcb_query_tree_children_length(tree.get()));
    }
    return found;
}

}  // namespace x11struts

inline std::vector<EdgeStrut> dockStruts(xcb_connection_t* connection, const xcb_screen_t& screen) {
    using namespace x11struts;
    std::vector<EdgeStrut> struts;
    // An atom, once made, stays for the server's life: each is asked for
    // until it exists, both before either answer is awaited.
    static xcb_atom_t partial = XCB_ATOM_NONE, whole = XCB_ATOM_NONE;
    if (partial == XCB_ATOM_NONE || whole == XCB_ATOM_NONE) {
        const xcb_intern_atom_cookie_t askedPartial = askAtom(connection, "_NET_WM_STRUT_PARTIAL");
        const xcb_intern_atom_cookie_t askedWhole = askAtom(connection, "_NET_WM_STRUT");
        partial = atom(connection, askedPartial);
        whole = atom(connection, askedWhole);
    }
    // No window has set either: no dock or bar has ever run.
    if (partial == XCB_ATOM_NONE && whole == XCB_ATOM_NONE) return struts;
    std::vector<xcb_window_t> windows = children(connection, {screen.root});
    const std::vector<xcb_window_t> framed = children(connection, windows);
    windows.insert(windows.end(), framed.begin(), framed.end());

    // Every request first, then the replies: one wait for the lot.
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> asked;
    for (xcb_window_t window : windows)
        asked.emplace_back(xcb_get_property(connection, 0, window, partial, XCB_ATOM_CARDINAL, 0, 12),
                           xcb_get_property(connection, 0, window, whole, XCB_ATOM_CARDINAL, 0, 4));
    const QSize root(screen.width_in_pixels, screen.height_in_pixels);
    for (auto [partialCookie, wholeCookie] : asked) {
        auto p = xcbReply(xcb_get_property_reply(connection, partialCookie, nullptr));
        auto w = xcbReply(xcb_get_property_reply(connection, wholeCookie, nullptr));
        if (auto strut = X11Properties::strut(propertyValue(p), propertyValue(w), root)) struts.push_back(*strut);
    }
    return struts;
}

}  // namespace quillaro::app
