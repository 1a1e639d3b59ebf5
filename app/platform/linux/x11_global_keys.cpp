#include "app/platform/linux/x11_global_keys.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/platform/key_map.h"
#include "core/base/system_log.h"

namespace quillaro::app {

namespace {

constexpr uint16_t kIgnoredMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint8_t kBadAccess = 10;

}  // namespace

X11GlobalKeys::X11GlobalKeys() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Under other platforms the interface may exist without a connection.
    if (!x11 || !x11->connection()) return;
    connection_ = x11->connection();
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    layout_ = std::make_unique<X11KeyboardLayout>(connection_);
    qGuiApp->installNativeEventFilter(this);
}

X11GlobalKeys::~X11GlobalKeys() {
    if (!connection_) return;
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
    for (const auto& [id, combinations] : grabs_) ungrab(combinations);
    xcb_flush(connection_);
}

GlobalKeys::Grab X11GlobalKeys::grab(int id, uint32_t keyCode, uint32_t modifiers) {
    if (!connection_) return Grab::unavailable;
    const Key key{keyCode, modifiers};
    const std::set<Combination> wanted = combinationsOf(key);
    if (wanted.empty()) return Grab::unavailable;
    const Grab grabbed = hold(id, wanted);
    if (grabbed == Grab::grabbed) keys_[id] = key;
    return grabbed;
}

std::set<X11GlobalKeys::Combination> X11GlobalKeys::combinationsOf(Key key) const {
    // The keys that a press records as this code, in the layout in use.
    std::set<Combination> wanted;
    const uint16_t mask = KeyMap::xModifiers(key.second);
    const uint32_t group = layout_->group();
    for (uint32_t hardwareKey = std::max(layout_->firstKey(), 8u); hardwareKey <= std::min(layout_->lastKey(), 255u);
         ++hardwareKey)
        if (KeyMap::keyCodeOfKey(hardwareKey, layout_->levelsOf(hardwareKey, group)) == key.first)
            wanted.insert({uint8_t(hardwareKey), mask});
    return wanted;
}

GlobalKeys::Grab X11GlobalKeys::hold(int id, const std::set<Combination>& wanted) {
    const auto& held = grabs_[id];
    std::set<Combination> added;
    for (const auto& combination : wanted) {
        // Grabbing again what this id already holds would let it go on release.
        if (held.count(combination)) continue;
        if (uint8_t error = grabOne(combination)) {
            ungrab(added);
            xcb_flush(connection_);
            return error == kBadAccess ? Grab::inUse : Grab::unavailable;
        }
        added.insert(combination);
    }
    ungrab(held, wanted);
    grabs_[id] = wanted;
    xcb_flush(connection_);
    return Grab::grabbed;
}

void X11GlobalKeys::grabAgain() {
    for (const auto& [id, key] : keys_) {
        const std::set<Combination> wanted = combinationsOf(key);
        if (wanted == grabs_[id]) continue;
        if (!wanted.empty() && hold(id, wanted) == Grab::grabbed) continue;
        // No key types it in this layout, or another program holds it here:
        // none stays on a key that types something else now.
        if (!wanted.empty()) logToSystem("a shortcut's key is in use by another program in this keyboard layout");
        ungrab(grabs_[id]);
        grabs_[id].clear();
    }
    xcb_flush(connection_);
}

std::vector<uint32_t> X11GlobalKeys::levelsOf(uint32_t hardwareKey, uint32_t nativeState) const {
    if (!layout_) return {};
    return layout_->levelsOf(hardwareKey, X11KeyboardLayout::groupOfState(nativeState));
}

void X11GlobalKeys::release(int id) {
    keys_.erase(id);
    auto found = grabs_.find(id);
    if (found == grabs_.end()) return;
    ungrab(found->second);
    grabs_.erase(found);
    xcb_flush(connection_);
}

uint8_t X11GlobalKeys::grabOne(Combination combination) {
    for (uint16_t extra : kIgnoredMasks) {
        // The keyboard waits while the press is handled (see nativeEventFilter):
        // a key typed right after the shortcut goes where the popup opening
        // puts the keyboard, never to the program that had it.
        auto cookie = xcb_grab_key_checked(connection_, 1, root_, combination.second | extra, combination.first,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
        std::unique_ptr<xcb_generic_error_t, void (*)(void*)> error(xcb_request_check(connection_, cookie), std::free);
        if (error) {
            for (uint16_t undo : kIgnoredMasks) {
                if (undo == extra) break;
                xcb_ungrab_key(connection_, combination.first, root_, combination.second | undo);
            }
            return error->error_code;
        }
    }
    return 0;
}

void X11GlobalKeys::ungrab(const std::set<Combination>& combinations, const std::set<Combination>& keep) {
    for (const auto& combination : combinations) {
        if (keep.count(combination)) continue;
        for (uint16_t extra : kIgnoredMasks)
            xcb_ungrab_key(connection_, combination.first, root_, combination.second | extra);
    }
}

bool X11GlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // Qt reads the layout's events as well: none is taken.
    if (layout_->handle(event)) {
        grabAgain();
        return false;
    }
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Only the modifiers: a mouse button held during the press adds its own bits.
    const uint16_t state = press->state & 0xff & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    std::optional<int> grabbed;
    for (const auto& [id, combinations] : grabs_) {
        if (combinations.count({press->detail, state})) {
            grabbed = id;
            break;
        }
    }
    // The callback may change the grabs: nothing of them is used after it.
    if (grabbed && press->event == root_ && onPressed) onPressed(*grabbed);
    // Any press that one of our grabs held, even one whose grab has since
    // gone, lets the keyboard go on: the user's keys never stay frozen.
    if (grabbed || press->event == root_) {
        xcb_allow_events(connection_, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    // Left to Qt as well, which takes the press's time as the user's last input.
    return false;
}

}  // namespace quillaro::app
