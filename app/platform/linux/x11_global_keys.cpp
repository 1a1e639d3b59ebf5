#include "app/platform/linux/x11_global_keys.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/platform/key_map.h"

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
    // The keys that a press records as this code, in the layout now.
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const std::vector<std::vector<uint32_t>> keys =
        levelsOfKeys(setup->min_keycode, setup->max_keycode - setup->min_keycode + 1);
    const uint16_t mask = KeyMap::xModifiers(modifiers);
    std::set<Combination> wanted;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto hardwareKey = static_cast<xcb_keycode_t>(setup->min_keycode + i);
        if (KeyMap::keyCodeOfKey(hardwareKey, keys[i]) == keyCode) wanted.insert({hardwareKey, mask});
    }
    if (wanted.empty()) return Grab::unavailable;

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

std::vector<uint32_t> X11GlobalKeys::levelsOf(uint32_t hardwareKey) const {
    if (hardwareKey < 8 || hardwareKey > 255) return {};
    std::vector<std::vector<uint32_t>> keys = levelsOfKeys(static_cast<xcb_keycode_t>(hardwareKey), 1);
    return keys.empty() ? std::vector<uint32_t>{} : std::move(keys.front());
}

std::vector<std::vector<uint32_t>> X11GlobalKeys::levelsOfKeys(xcb_keycode_t first, int count) const {
    if (!connection_) return {};
    // Read afresh: the layout may have changed since the last key.
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, void (*)(void*)> mapping(
        xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first, uint8_t(count)),
                                       nullptr),
        std::free);
    if (!mapping || mapping->keysyms_per_keycode == 0) return {};
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    std::vector<std::vector<uint32_t>> keys(size_t(length / mapping->keysyms_per_keycode));
    for (int i = 0; i < length; ++i)
        if (syms[i] != XCB_NO_SYMBOL) keys[size_t(i / mapping->keysyms_per_keycode)].push_back(syms[i]);
    return keys;
}

void X11GlobalKeys::release(int id) {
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
