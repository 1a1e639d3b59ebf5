/*
 * Finds the top-level windows of one process on the X display and signals when they may have
 * changed. follow() stores the process and selects the root's child events; the socket notifier
 * then runs readEvents(), which starts a zero-length timer, and that timer emits changed().
 * shown() asks the server afresh and leaves in found_ the windows it returned. readEvents() tests
 * unmaps, moves and destroys against that set, so these are reported only for windows the last
 * shown() found.
 */
#include "app/platform/linux/x11_process_windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace {

// A rectangle of the screen's pixels in Qt's global coordinates: a screen's
// top left is the same in both, its size is scaled by its ratio.
QRectF inQtSpace(const QRect& pixels) {
    // The screen is chosen by the rectangle's centre, so a window lying across two screens is
    // scaled by one ratio only. With a screen at (1920, 0) and ratio 2, pixels at (2020, 100)
    // sized 400x200 become (1970, 50) sized 200x100.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPointF origin = screen->geometry().topLeft();
        const qreal ratio = screen->devicePixelRatio();
        const QRectF onScreen(origin, QSizeF(screen->geometry().size()) * ratio);
        if (!onScreen.contains(QRectF(pixels).center())) continue;
        return {origin + (QPointF(pixels.topLeft()) - origin) / ratio, QSizeF(pixels.size()) / ratio};
    }
    return {};
}

}  // namespace

X11ProcessWindows::X11ProcessWindows() {
    // Starting the timer while it is pending restarts it, so a burst of events ends in a single
    // changed() once control is back in the event loop.
    tell_.setSingleShot(true);
    tell_.setInterval(0);
    connect(&tell_, &QTimer::timeout, this, &X11ProcessWindows::changed);
    // Only where this program shows on X: its display is the one named to it.
    if (!qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) return;
    int screen = 0;
    connection_ = xcb_connect(nullptr, &screen);
    // xcb_connect() returns a connection object even when it fails, and that object still has to
    // be released. A null connection_ is what follow() and shown() test for.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screen && roots.rem; ++i) xcb_screen_next(&roots);
    root_ = roots.data->root;
    pidAtom_ = atom("_NET_WM_PID");
    typeAtom_ = atom("_NET_WM_WINDOW_TYPE");
    dockAtom_ = atom("_NET_WM_WINDOW_TYPE_DOCK");
    desktopAtom_ = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    events_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
    connect(events_, &QSocketNotifier::activated, this, &X11ProcessWindows::readEvents);
}

X11ProcessWindows::~X11ProcessWindows() {
    if (connection_) xcb_disconnect(connection_);
}

uint32_t X11ProcessWindows::atom(const char* name) const {
    auto answer = xcbReply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : uint32_t(XCB_ATOM_NONE);
}

void X11ProcessWindows::follow(int pid, const QString& program) {
    pid_ = pid;
    program_ = program;
    found_.clear();
    if (!connection_) return;
    // The root's children showing, moving and going, while there is a process
    // to follow: what it shows is among them.
    const uint32_t mask = pid ? XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY : 0;
    // The event mask is kept per client, so this replaces only what this connection selected, and
    // 0 ends the events. No reply is awaited here, hence the flush.
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

// Needs an open connection; the answers stand in the order of `windows`. A valid process id
// decides alone, and the class names are compared only without one; a dock or desktop type then
// overrides either with false.
std::vector<std::optional<bool>> X11ProcessWindows::areTheProcesss(const std::vector<uint32_t>& windows) const {
    struct Asked {
        xcb_get_property_cookie_t pid, names, type;
    };
    std::vector<Asked> asked;
    // The requests for all windows are made before the first reply is read. Lengths count 4-byte
    // units: one process id, up to 256 bytes of class names, up to 16 types.
    for (const uint32_t window : windows)
        asked.push_back({xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1),
                         xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                         xcb_get_property(connection_, 0, window, typeAtom_, XCB_ATOM_ATOM, 0, 16)});
    std::vector<std::optional<bool>> answers;
    for (const Asked& one : asked) {
        auto pid = xcbReply(xcb_get_property_reply(connection_, one.pid, nullptr));
        auto names = xcbReply(xcb_get_property_reply(connection_, one.names, nullptr));
        auto type = xcbReply(xcb_get_property_reply(connection_, one.type, nullptr));
        std::optional<bool> answer;
        const auto classes = X11Properties::classNames(propertyValue(names));
        if (const auto owner = X11Properties::processId(propertyValue(pid))) {
            answer = *owner == pid_;
        } else if (!classes.empty()) {
            answer = std::any_of(classes.begin(), classes.end(), [&](std::string_view name) {
                return QString::fromUtf8(name.data(), qsizetype(name.size())).compare(program_, Qt::CaseInsensitive) == 0;
            });
        }
        for (const uint32_t kind : X11Properties::windows(propertyValue(type)))
            if (kind == dockAtom_ || kind == desktopAtom_) answer = false;
        answers.push_back(answer);
    }
    return answers;
}

std::vector<QRectF> X11ProcessWindows::shown() const {
    // Cleared before the early returns, so a failed look leaves no old windows for readEvents() to
    // match.
    found_.clear();
    if (!connection_ || !pid_) return {};
    auto tree = xcbReply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Each step's questions go out together: a round trip a step, whatever the number of windows.
    std::vector<xcb_get_window_attributes_cookie_t> states;
    std::vector<xcb_get_geometry_cookie_t> places;
    for (int i = 0; i < count; ++i) {
        states.push_back(xcb_get_window_attributes(connection_, children[i]));
        places.push_back(xcb_get_geometry(connection_, children[i]));
    }
    std::vector<uint32_t> windows;
    std::vector<QRect> pixels;
    for (int i = 0; i < count; ++i) {
        // Both replies are taken before either is judged, so no cookie is left unclaimed. A window
        // destroyed since the tree was read gives no reply and is skipped.
        auto state = xcbReply(xcb_get_window_attributes_reply(connection_, states[size_t(i)], nullptr));
        auto place = xcbReply(xcb_get_geometry_reply(connection_, places[size_t(i)], nullptr));
        if (!state || !place || state->map_state != XCB_MAP_STATE_VIEWABLE || place->width <= 1 || place->height <= 1)
            continue;
        windows.push_back(children[i]);
        // X gives the position of the border's outer corner but a size without the border: a
        // window 300 wide with a border of 2 covers 304 pixels.
        const int border = place->border_width;
        pixels.emplace_back(place->x, place->y, place->width + 2 * border, place->height + 2 * border);
    }
    std::vector<std::optional<bool>> theirs = areTheProcesss(windows);
    // A window that says nothing of itself may be a window manager's frame: the window it holds tells.
    std::vector<size_t> frames;
    std::vector<xcb_query_tree_cookie_t> held;
    for (size_t i = 0; i < windows.size(); ++i)
        if (!theirs[i]) {
            frames.push_back(i);
            held.push_back(xcb_query_tree(connection_, windows[i]));
        }
    std::vector<uint32_t> clients;
    // Runs parallel to clients: the index in `windows` of the frame holding that client.
    std::vector<size_t> framing;
    for (size_t j = 0; j < frames.size(); ++j) {
        auto inside = xcbReply(xcb_query_tree_reply(connection_, held[j], nullptr));
        if (!inside) continue;
        const xcb_window_t* within = xcb_query_tree_children(inside.get());
        for (int k = 0; k < xcb_query_tree_children_length(inside.get()); ++k) {
            clients.push_back(within[k]);
            framing.push_back(frames[j]);
        }
    }
    const std::vector<std::optional<bool>> clientsTheirs = areTheProcesss(clients);
    // One client of the process is enough to claim the frame: clients answering none, false, true
    // take it from none to false to true, and a later false does not undo that.
    for (size_t j = 0; j < clients.size(); ++j)
        if (clientsTheirs[j]) theirs[framing[j]] = theirs[framing[j]].value_or(false) || *clientsTheirs[j];

    std::vector<QRectF> shown;
    for (size_t i = 0; i < windows.size(); ++i) {
        if (!theirs[i].value_or(false)) continue;
        const QRectF rect = inQtSpace(pixels[i]);
        if (rect.isEmpty()) continue;  // off every screen
        // The top-level id is kept, a frame's rather than its client's, because the root's events
        // name the root's children.
        found_.insert(windows[i]);
        shown.push_back(rect);
    }
    return shown;
}

void X11ProcessWindows::readEvents() {
    // One wake of the socket may stand for many events, so the queue is drained until it is empty.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const XcbReply<xcb_generic_event_t> held = xcbReply(event);
        uint32_t window = 0;
        switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY:
                // Any window that shows may be the process's: whether it is, is asked when the windows are.
                tell_.start();
                continue;
            case XCB_UNMAP_NOTIFY: window = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window; break;
            case XCB_CONFIGURE_NOTIFY: window = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window; break;
            case XCB_DESTROY_NOTIFY: window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window; break;
            default: continue;
        }
        if (found_.count(window)) tell_.start();
    }
}

}  // namespace quillaro::app
