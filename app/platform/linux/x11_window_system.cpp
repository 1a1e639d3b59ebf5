#include "app/platform/linux/x11_window_system.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/base/first_frame_gate.h"
#include "app/platform/linux/x11_frames.h"
#include "app/platform/linux/x11_input_band.h"
#include "app/platform/linux/x11_properties.h"
#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

namespace {

// The state of a floating window that is out of the task bar and on every
// desktop, written each time the window is about to be mapped: the window
// manager reads it only then, and removes it when the window is hidden. Qt
// adds its own states to what it finds there.
class FloatingState : public QObject {
public:
    struct Atoms {
        xcb_atom_t state, skipTaskbar, skipPager, sticky, desktop;
    };

    FloatingState(QWidget& window, xcb_connection_t* connection, Atoms atoms)
        : QObject(&window), window_(window), connection_(connection), atoms_(atoms) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        // Sent before the window is mapped; a spontaneous one comes after.
        if (event->type() == QEvent::Show && !event->spontaneous()) write();
        return false;
    }

private:
    void write() {
        const auto id = static_cast<xcb_window_t>(window_.winId());
        const xcb_atom_t states[] = {atoms_.skipTaskbar, atoms_.skipPager, atoms_.sticky};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atoms_.state, XCB_ATOM_ATOM, 32, 3, states);
        const uint32_t allDesktops = 0xFFFFFFFF;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, atoms_.desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &allDesktops);
        xcb_flush(connection_);
    }

    QWidget& window_;
    xcb_connection_t* connection_;
    Atoms atoms_;
};

void setFlag(QWidget& window, Qt::WindowType flag, bool on) {
    if (QWindow* handle = window.windowHandle()) handle->setFlag(flag, on);
    else window.setWindowFlag(flag, on);
}

}  // namespace

X11WindowSystem::X11WindowSystem() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    connection_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const auto* shape = xcb_get_extension_data(connection_, &xcb_shape_id);
    if (shape && shape->present) {
        shapeEvent_ = shape->first_event;
        frameShape_.emplace(connection_, root_);
    }
    // Of the first screen, whose root the windows live in.
    compositorSelection_ = atom("_NET_WM_CM_S0");
    windowManagerSelection_ = atom("WM_S0");
    if (watchSelections()) composited_ = askComposited();
    qGuiApp->installNativeEventFilter(this);
}

bool X11WindowSystem::watchSelections() {
    const auto* xfixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present || !compositorSelection_) return false;
    auto version =
        xcbReply(xcb_xfixes_query_version_reply(connection_, xcb_xfixes_query_version(connection_, 2, 0), nullptr));
    if (!version || version->major_version < 1) return false;
    // Selected before the owner is first asked: no change can fall between the two.
    xcb_xfixes_select_selection_input(connection_, root_, compositorSelection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    if (windowManagerSelection_)
        xcb_xfixes_select_selection_input(connection_, root_, windowManagerSelection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xfixesEvent_ = xfixes->first_event;
    return true;
}

X11WindowSystem::~X11WindowSystem() {
    if (!connection_) return;
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    for (auto& [window, frames] : ignoring_) restoreFrames(window);
}

uint32_t X11WindowSystem::atom(const char* name) const {
    auto answer = xcbReply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return answer ? answer->atom : uint32_t(XCB_ATOM_NONE);
}

void X11WindowSystem::makeFloating(QWidget& window, Listing listing) {
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    if (!connection_ || listing == Listing::taskbar) return;
    // Qt marks a tool window only as above the others; that it stays out of
    // the task bar and the pager and shows on every desktop is ours to say.
    window.winId();
    new FloatingState(window, connection_,
                      {atom("_NET_WM_STATE"), atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER"),
                       atom("_NET_WM_STATE_STICKY"), atom("_NET_WM_DESKTOP")});
}

void X11WindowSystem::setAcceptsKeyboard(QWidget& window, bool accepts) {
    setFlag(window, Qt::WindowDoesNotAcceptFocus, !accepts);
}

void X11WindowSystem::setIgnoresMouse(QWidget& window, bool ignores) {
    // Qt empties the input shape of our own window; a window manager's frame
    // around it would still catch the click, so its frames are emptied too.
    setFlag(window, Qt::WindowTransparentForInput, ignores);
    if (!connection_) return;
    const auto id = static_cast<uint32_t>(window.winId());
    // Qt gives the input back as one rectangle of the window's size then; a
    // window that grows later (the panel widening, a resized session window)
    // would take no clicks beyond it. Without a shape the input follows the
    // window's size.
    if (!ignores) xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
    if (!shapeEvent_) {
        xcb_flush(connection_);
        return;
    }
    if (ignores) {
        if (ignoring_.count(id)) return;
        ignoring_[id];
        emptyFrames(id);
    } else if (ignoring_.count(id)) {
        restoreFrames(id);
        ignoring_.erase(id);
    }
    xcb_flush(connection_);
}

void X11WindowSystem::setShadowMargin(QWidget& window, int margin) {
    if (!connection_) return;
    const auto id = static_cast<uint32_t>(window.winId());
    const qreal ratio = window.devicePixelRatioF();
    const int pixels = qRound(margin * ratio);
    if (!frameExtents_) frameExtents_ = atom("_GTK_FRAME_EXTENTS");
    // Left, right, top, bottom: what a window manager that reads it keeps
    // inside the screen and lines up with other windows is the card.
    if (pixels > 0) {
        const uint32_t extents[] = {uint32_t(pixels), uint32_t(pixels), uint32_t(pixels), uint32_t(pixels)};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, id, frameExtents_, XCB_ATOM_CARDINAL, 32, 4, extents);
    } else {
        xcb_delete_property(connection_, id, frameExtents_);
    }
    const QWindow* handle = window.windowHandle();
    const bool ignoring = (handle ? handle->flags() : window.windowFlags()).testFlag(Qt::WindowTransparentForInput);
    if (!ignoring) {
        if (pixels > 0) {
            const QSize size = window.size() * ratio;
            const xcb_rectangle_t card{int16_t(pixels), int16_t(pixels),
                                       uint16_t(std::max(0, size.width() - 2 * pixels)),
                                       uint16_t(std::max(0, size.height() - 2 * pixels))};
            xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0,
                                 0, 1, &card);
        } else {
            xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
        }
    }
    xcb_flush(connection_);
}

bool X11WindowSystem::remember(Frame& frame, uint8_t kind) const {
    auto geometry = xcbReply(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, frame.window), nullptr));
    auto shape = xcbReply(xcb_shape_get_rectangles_reply(
        connection_, xcb_shape_get_rectangles(connection_, frame.window, kind), nullptr));
    if (!geometry || !shape) return false;
    const auto* rectangles = xcb_shape_get_rectangles_rectangles(shape.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(shape.get());
    for (int i = 0; i < count; ++i)
        frame.rectangles.push_back({rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height});
    // The default shape is the whole window with its border; set back
    // as rectangles it would no longer follow the frame's size.
    const int border = geometry->border_width;
    frame.shaped = !(count == 1 && rectangles[0].x == -border && rectangles[0].y == -border &&
                     rectangles[0].width == geometry->width + 2 * border &&
                     rectangles[0].height == geometry->height + 2 * border);
    return true;
}

void X11WindowSystem::emptyFrames(uint32_t window) {
    auto found = ignoring_.find(window);
    if (found == ignoring_.end()) return;
    for (const xcb_window_t around : framesAround(connection_, window, root_)) {
        Frame frame{around, false, {}};
        if (!remember(frame, XCB_SHAPE_SK_INPUT)) break;
        // Told when the window manager reshapes it, to empty it again.
        xcb_shape_select_input(connection_, around, 1);
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, around, 0,
                             0, 0, nullptr);
        found->second.push_back(std::move(frame));
    }
}

void X11WindowSystem::restoreFrames(uint32_t window) {
    auto found = ignoring_.find(window);
    if (found == ignoring_.end()) return;
    std::vector<Frame> frames = std::move(found->second);
    found->second.clear();
    for (const Frame& frame : frames) {
        // The frame may be gone with its window already: checked, so no error is reported.
        xcb_request_check(connection_, xcb_shape_select_input_checked(connection_, frame.window, 0));
        restore(frame, XCB_SHAPE_SK_INPUT);
    }
}

void X11WindowSystem::restore(const Frame& frame, uint8_t kind) {
    // The frame may be gone already: checked, so no error is reported.
    if (frame.shaped)
        xcb_request_check(connection_, xcb_shape_rectangles_checked(
                                           connection_, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, frame.window,
                                           0, 0, static_cast<uint32_t>(frame.rectangles.size()),
                                           reinterpret_cast<const xcb_rectangle_t*>(frame.rectangles.data())));
    else
        xcb_request_check(connection_,
                          xcb_shape_mask_checked(connection_, XCB_SHAPE_SO_SET, kind, frame.window, 0, 0, XCB_PIXMAP_NONE));
}

void X11WindowSystem::aboutToHide(QWidget& window) {
    const auto id = static_cast<uint32_t>(window.internalWinId());
    if (!connection_ || !id || cutAway_.count(id)) return;
    std::vector<xcb_window_t> cut = framesAround(connection_, id, root_);
    cut.insert(cut.begin(), id);
    std::vector<Frame>& kept = cutAway_[id];
    for (const xcb_window_t each : cut) {
        Frame frame{each, false, {}};
        if (!remember(frame, XCB_SHAPE_SK_BOUNDING)) break;
        kept.push_back(std::move(frame));
    }
    // Sent ahead of the window's unmapping: the display shows nothing of it
    // or its frames from then on, whenever the window manager takes them
    // away. Outermost first and all together, once every shape has been
    // read: a window cut before the frame around it bares the frame's black
    // background, which a compositor shows (and may keep showing) if it
    // draws before the frame's own cut reaches it.
    for (auto each = kept.rbegin(); each != kept.rend(); ++each)
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED,
                             each->window, 0, 0, 0, nullptr);
    // A window the display no longer has (taken away by another program) has nothing to give back.
    if (kept.empty()) cutAway_.erase(id);
    xcb_flush(connection_);
}

void X11WindowSystem::aboutToShow(QWidget& window) {
    auto found = cutAway_.find(static_cast<uint32_t>(window.internalWinId()));
    if (found == cutAway_.end()) return;
    for (const Frame& frame : found->second) restore(frame, XCB_SHAPE_SK_BOUNDING);
    cutAway_.erase(found);
    xcb_flush(connection_);
}

bool X11WindowSystem::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // A click on a window's band goes on to the window as its own.
    if (X11InputBand::handOver(event)) return true;
    if (frameShape_) frameShape_->seen(*event);
    const uint8_t type = event->response_type & 0x7f;
    if (xfixesEvent_ && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
        if (notify->selection == compositorSelection_)
            composited_ = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER &&
                          notify->owner != XCB_WINDOW_NONE;
        else if (notify->selection == windowManagerSelection_ && notify->owner != XCB_WINDOW_NONE)
            windowManagerReplaced();
        return false;
    }
    if (type == XCB_DESTROY_NOTIFY) destroyedElsewhere(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
    if (!cutAway_.empty()) {
        // A hidden window taken out of its frames leaves them to the window
        // manager (which keeps a hidden window's frame seldom); gone, it leaves all.
        if (type == XCB_REPARENT_NOTIFY) {
            auto found = cutAway_.find(reinterpret_cast<xcb_reparent_notify_event_t*>(event)->window);
            if (found != cutAway_.end()) found->second.resize(std::min<size_t>(found->second.size(), 1));
        } else if (type == XCB_DESTROY_NOTIFY) {
            cutAway_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
        }
    }
    if (ignoring_.empty()) return false;
    if (type == XCB_REPARENT_NOTIFY) {
        // Framed (or unframed) by the window manager: the new frames are emptied.
        const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
        if (!ignoring_.count(reparent->window)) return false;
        restoreFrames(reparent->window);
        emptyFrames(reparent->window);
        xcb_flush(connection_);
    } else if (type == XCB_DESTROY_NOTIFY) {
        // Gone while ignoring the mouse: its id may come back for another window.
        const auto* destroy = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
        if (!ignoring_.count(destroy->window)) return false;
        restoreFrames(destroy->window);
        ignoring_.erase(destroy->window);
        xcb_flush(connection_);
    } else if (type == shapeEvent_ + XCB_SHAPE_NOTIFY) {
        // The window manager set a frame's input shape again (as it does when
        // our window's shape changes): that becomes the one to restore.
        const auto* shape = reinterpret_cast<xcb_shape_notify_event_t*>(event);
        if (shape->shape_kind != XCB_SHAPE_SK_INPUT) return false;
        if (shape->shaped && shape->extents_width == 0 && shape->extents_height == 0) return false;
        for (auto& [window, frames] : ignoring_)
            for (Frame& frame : frames)
                if (frame.window == shape->affected_window) {
                    Frame again{frame.window, false, {}};
                    if (!remember(again, XCB_SHAPE_SK_INPUT)) continue;
                    frame = std::move(again);
                    xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                         XCB_CLIP_ORDERING_UNSORTED, frame.window, 0, 0, 0, nullptr);
                    xcb_flush(connection_);
                }
    }
    return false;
}

void X11WindowSystem::setShape(QWidget& window, const QRegion& region) {
    QWindow* handle = window.windowHandle();
    if (!handle) return;
    if (frameShape_) frameShape_->set(*handle, region);
    else handle->setMask(region);
}

void X11WindowSystem::setInputBand(QWidget& window, const QRegion& band) {
    if (!connection_) return;
    QPointer<X11InputBand>& kept = bands_[&window];
    // Under a compositor the window is whole and takes its clicks itself.
    const QRegion wanted = composited_ ? QRegion() : band;
    if (!kept && wanted.isEmpty()) return;
    // The band goes with its window.
    if (!kept) kept = new X11InputBand(window, connection_, root_);
    kept->set(wanted);
}

void X11WindowSystem::activate(QWidget& window) {
    // Qt sends the request with the time of the last input it saw, which
    // includes the presses of the global keys.
    window.raise();
    window.activateWindow();
    takeKeyboardNoOneHas(window);
}

void X11WindowSystem::takeKeyboardNoOneHas(QWidget& window) {
    if (!connection_ || !window.windowHandle()) return;
    const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
    // Both asked before either answer is read: one round trip on the way to showing the popup.
    const auto focusAsked = xcb_get_input_focus(connection_);
    const std::optional<uint32_t> active = namedActive();
    auto focus = xcbReply(xcb_get_input_focus_reply(connection_, focusAsked, nullptr));
    if (!focus || (focus->focus != XCB_NONE && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT)) return;
    // A window manager that counts the window active already does nothing
    // more for it, so a keyboard a leaving window manager gave to no window
    // would stay with none.
    if (active != id) return;
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

std::optional<uint32_t> X11WindowSystem::namedActive() const {
    auto property = xcbReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    return X11Properties::window(propertyValue(property));
}

std::optional<WindowSystem::WindowId> X11WindowSystem::activeWindow() const {
    if (!connection_) return std::nullopt;
    const std::optional<uint32_t> id = namedActive();
    // One of this app's own windows is nothing to hand the keyboard back to.
    if (!id || QWidget::find(*id)) return std::nullopt;
    return *id;
}

void X11WindowSystem::activate(WindowId window) {
    if (!connection_) return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;  // sent for the user, as a pager would
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

std::optional<WindowSystem::WindowId> X11WindowSystem::windowOf(const std::vector<int>& processIds) const {
    if (!connection_ || processIds.empty()) return std::nullopt;
    auto clients = xcbReply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    const std::vector<uint32_t> windows = X11Properties::windows(propertyValue(clients));
    const uint32_t pidAtom = atom("_NET_WM_PID");
    // The newest window first: the list runs from the oldest mapped.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        auto pid = xcbReply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, *window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        const std::optional<int> owner = X11Properties::processId(propertyValue(pid));
        if (owner && std::find(processIds.begin(), processIds.end(), *owner) != processIds.end()) return *window;
    }
    return std::nullopt;
}

void X11WindowSystem::onDestroyedElsewhere(QWidget& window, std::function<void()> destroyed) {
    std::erase_if(destroyWatch_, [](const auto& watch) { return !watch.first; });
    destroyWatch_.emplace_back(&window, std::move(destroyed));
}

void X11WindowSystem::destroyedElsewhere(uint32_t window) {
    // Qt keeps a window's id until it destroys the window itself, and never
    // learns that another client did: an id still held is one taken from us.
    for (const auto& [widget, destroyed] : destroyWatch_)
        if (widget && widget->internalWinId() == window)
            QMetaObject::invokeMethod(widget, destroyed, Qt::QueuedConnection);
}

void X11WindowSystem::onWindowManagerReplaced(QObject& context, std::function<void()> replaced) {
    std::erase_if(windowManagerWatch_, [](const auto& watch) { return !watch.first; });
    windowManagerWatch_.emplace_back(&context, std::move(replaced));
}

void X11WindowSystem::windowManagerReplaced() {
    for (const auto& [context, replaced] : windowManagerWatch_)
        if (context) QMetaObject::invokeMethod(context, replaced, Qt::QueuedConnection);
}

void X11WindowSystem::afterFirstFrames(std::function<void()> task) { FirstFrameGate::shared().whenFree(std::move(task)); }

bool X11WindowSystem::isComposited() const {
    if (!connection_) return false;
    return xfixesEvent_ ? composited_ : askComposited();
}

bool X11WindowSystem::askComposited() const {
    auto owner = xcbReply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, compositorSelection_), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool X11WindowSystem::grabKeyboard(QWidget& window) {
    // Only a shown window can hold a grab; owner events keep our other windows' keys theirs.
    if (!connection_ || !window.isVisible()) return false;
    auto answer = xcbReply(xcb_grab_keyboard_reply(
        connection_,
        xcb_grab_keyboard(connection_, 1, static_cast<xcb_window_t>(window.window()->winId()), XCB_CURRENT_TIME,
                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    return answer && answer->status == XCB_GRAB_STATUS_SUCCESS;
}

void X11WindowSystem::releaseKeyboard() {
    if (!connection_) return;
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

bool X11WindowSystem::receivesKeys(const QWidget& window) const {
    if (!connection_ || !window.windowHandle()) return false;
    const auto id = static_cast<xcb_window_t>(window.windowHandle()->winId());
    const auto focusAsked = xcb_get_input_focus(connection_);
    const auto attributesAsked = xcb_get_window_attributes(connection_, id);
    auto focus = xcbReply(xcb_get_input_focus_reply(connection_, focusAsked, nullptr));
    auto attributes = xcbReply(xcb_get_window_attributes_reply(connection_, attributesAsked, nullptr));
    // Qt stops asking for a window's keys while it lets input through.
    return focus && attributes && focus->focus == id && (attributes->your_event_mask & XCB_EVENT_MASK_KEY_PRESS);
}

}  // namespace quillaro::app
