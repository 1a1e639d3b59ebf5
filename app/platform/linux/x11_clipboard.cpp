/*
 * Reads the clipboard or the primary selection from the X program that owns it, without blocking
 * while that program prepares its answer. read queues a request and startNext asks the owner which
 * targets it has; converted and askNext then go through the usable ones in order, and pieceCame
 * gathers data sent in pieces. step_ tells nativeEventFilter which answers to accept. A read ends
 * in finish, which resets the state, calls the reader back and schedules the next one, so one
 * transfer at a time uses the window and its property.
 */
#include "app/platform/linux/x11_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

#include "app/platform/linux/xcb_reply.h"

namespace quillaro::app {

X11Clipboard::X11Clipboard() {
    limit_.setSingleShot(true);
    limit_.setInterval(kTimeLimitMs);
    // One limit covers a whole read: startNext starts it, later steps don't restart it, and when
    // it runs out the reader gets empty contents.
    QObject::connect(&limit_, &QTimer::timeout, [this] { finish({}); });
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without a connection there is no window and no event filter, and startNext ends each read
    // with empty contents.
    if (!x11 || !x11->connection()) return;
    connection_ = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // Each piece of a transfer in pieces is announced by a change of the property.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    property_ = atom("QUILLARO_PASTE");
    qGuiApp->installNativeEventFilter(this);
}

X11Clipboard::~X11Clipboard() {
    if (!connection_) return;
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
}

void X11Clipboard::setText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// A name is asked of the server once; a failed answer is kept as none and isn't asked again
// either.
uint32_t X11Clipboard::atom(const char* name) const {
    if (const auto found = atoms_.find(name); found != atoms_.end()) return found->second;
    const auto reply = xcbReply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr));
    const uint32_t value = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    atoms_[name] = value;
    return value;
}

void X11Clipboard::read(Selection selection, QObject* context, Done done) {
    queue_.push_back({selection, context, std::move(done)});
    // Never from inside the call: whoever asked finishes its own step first.
    QTimer::singleShot(0, &limit_, [this] { startNext(); });
}

void X11Clipboard::startNext() {
    // Several calls may be pending at once. One that comes during a read does nothing, as finish
    // schedules the next.
    if (step_ != Step::idle || queue_.empty()) return;
    if (!connection_) return finish({});
    selection_ = atom(queue_.front().selection == Selection::primary ? "PRIMARY" : "CLIPBOARD");
    const auto owner = xcbReply(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
    // With no owner nobody would answer, so the read ends now and not at the time limit.
    if (!owner || owner->owner == XCB_WINDOW_NONE) return finish({});
    limit_.start();
    step_ = Step::targets;
    convert(atom("TARGETS"));
}

void X11Clipboard::convert(uint32_t target) {
    // Clears what an earlier transfer may have left, so it isn't taken for this target's answer.
    xcb_delete_property(connection_, window_, property_);
    xcb_convert_selection(connection_, window_, selection_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

void X11Clipboard::askNext() {
    if (toTry_.empty()) return finish({});
    trying_ = toTry_.front();
    toTry_.erase(toTry_.begin());
    step_ = Step::data;
    convert(atom(trying_.name));
}

bool X11Clipboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (step_ == Step::idle || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as a selection's answer is: 159 & 0x7f
    // gives 31, XCB_SELECTION_NOTIFY.
    switch (event->response_type & 0x7f) {
        case XCB_SELECTION_NOTIFY: {
            auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify->requestor == window_ && notify->selection == selection_ && step_ != Step::pieces)
                converted(notify->property);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // A value that comes before the pieces step is left for converted to read. The
            // deletions made by takeProperty raise this event too, but not with the new value
            // state.
            if (changed->window == window_ && changed->atom == property_ && changed->state == XCB_PROPERTY_NEW_VALUE &&
                step_ == Step::pieces)
                pieceCame();
            break;
        }
        default: break;
    }
    return false;  // Qt keeps the server's time from these
}

namespace {

// The property's whole value, deleted as it is read: for a transfer in
// pieces the deletion asks the owner for the next piece.
XcbReply<xcb_get_property_reply_t> takeProperty(xcb_connection_t* connection, uint32_t window, uint32_t property) {
    return xcbReply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
        nullptr));
}

QByteArray valueBytes(const xcb_get_property_reply_t& reply) {
    return QByteArray(static_cast<const char*>(xcb_get_property_value(&reply)),
                      xcb_get_property_value_length(&reply) * (reply.format / 8));
}

}  // namespace

void X11Clipboard::converted(uint32_t property) {
    // No property: the owner has no such form (or cannot list its forms).
    const auto reply = property == XCB_ATOM_NONE ? XcbReply<xcb_get_property_reply_t>(nullptr, std::free)
                                                 : takeProperty(connection_, window_, property_);
    if (step_ == Step::targets) {
        toTry_.clear();
        if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) {
            toTry_ = SelectionData::unlisted();
        } else {
            const auto* offered = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            const int count = xcb_get_property_value_length(reply.get()) / 4;
            // Goes through wanted() and not the offered list, so that its order rules: an owner
            // offering image/png and UTF8_STRING is asked for UTF8_STRING first.
            for (const auto& target : SelectionData::wanted())
                if (std::find(offered, offered + count, atom(target.name)) != offered + count) toTry_.push_back(target);
        }
        return askNext();
    }
    if (!reply) return askNext();
    if (reply->type == atom("INCR")) {
        // Its size announced; the pieces follow, each once the last was read.
        pieces_.clear();
        step_ = Step::pieces;
        xcb_flush(connection_);
        return;
    }
    took(valueBytes(*reply));
}

void X11Clipboard::pieceCame() {
    const auto reply = takeProperty(connection_, window_, property_);
    xcb_flush(connection_);
    if (!reply) return finish({});
    const QByteArray piece = valueBytes(*reply);
    if (piece.isEmpty()) return took(pieces_);  // the empty piece ends the transfer
    // Past the limit the whole read is given up, with no further target tried.
    if (pieces_.size() + piece.size() > kMostBytes) return finish({});
    pieces_ += piece;
}

void X11Clipboard::took(const QByteArray& bytes) {
    const ClipboardContents contents = SelectionData::contents(trying_.kind, bytes);
    // Bytes that hold nothing usable don't end the read: a text/uri-list of web links alone falls
    // through to the text targets the owner also offers.
    if (contents.isEmpty()) return askNext();
    finish(contents);
}

void X11Clipboard::finish(const ClipboardContents& contents) {
    limit_.stop();
    step_ = Step::idle;
    toTry_.clear();
    pieces_.clear();
    if (queue_.empty()) return;
    // The read leaves the queue, and the state is already reset, before the callback runs, so a
    // callback that calls read only adds to the queue. A read whose context tests null is dropped
    // uncalled.
    Read done = std::move(queue_.front());
    queue_.pop_front();
    if (done.context) done.done(contents);
    if (!queue_.empty()) QTimer::singleShot(0, &limit_, [this] { startNext(); });
}

}  // namespace quillaro::app
