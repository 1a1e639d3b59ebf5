#include "app/platform/linux/x11_keyboard_layout.h"

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit", a word of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace quillaro::app {

namespace {

// The events that change what a key types: another keymap (setxkbmap), a
// changed one, another group in use. Asked for beside whatever else the
// connection asked for: only these bits are touched.
void selectLayoutEvents(xcb_connection_t* connection, int32_t device) {
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
    const uint16_t events =
        XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS;
    xcb_xkb_select_events_aux(connection, xcb_xkb_device_spec_t(device), events, 0, 0, mapParts, mapParts, &details);
}

}  // namespace

X11KeyboardLayout::X11KeyboardLayout(xcb_connection_t* connection) {
    if (!connection) return;
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent_, nullptr))
        return;
    device_ = xkb_x11_get_core_keyboard_device_id(connection);
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (device_ < 0 || !context_) return;
    connection_ = connection;
    selectLayoutEvents(connection_, device_);
    readKeymap();
    readGroup();
}

X11KeyboardLayout::~X11KeyboardLayout() {
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

uint32_t X11KeyboardLayout::firstKey() const { return keymap_ ? xkb_keymap_min_keycode(keymap_) : 1; }

uint32_t X11KeyboardLayout::lastKey() const { return keymap_ ? xkb_keymap_max_keycode(keymap_) : 0; }

std::vector<uint32_t> X11KeyboardLayout::levelsOf(uint32_t key, uint32_t group) const {
    return keymap_ ? levelsIn(keymap_, key, group) : std::vector<uint32_t>();
}

std::vector<uint32_t> X11KeyboardLayout::levelsIn(xkb_keymap* keymap, uint32_t key, uint32_t group) {
    std::vector<uint32_t> levels;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, key);
    if (layouts == 0) return levels;
    // A key with fewer layouts than the keyboard wraps round them, as XKB does.
    const xkb_layout_index_t layout = group % layouts;
    const xkb_level_index_t count = xkb_keymap_num_levels_for_key(keymap, key, layout);
    for (xkb_level_index_t level = 0; level < count; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap, key, layout, level, &syms);
        // A level of several keysyms types them all: none of them is the key's own.
        if (n == 1 && syms[0] != XKB_KEY_NoSymbol) levels.push_back(syms[0]);
    }
    return levels;
}

X11KeyboardLayout::News X11KeyboardLayout::newsOf(const void* xcbEvent, uint8_t firstEvent, int32_t device) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    if ((event->response_type & 0x7f) != firstEvent) return {};
    const auto* state = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
    if (state->deviceID != device) return {};
    switch (state->xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY: return {News::Kind::keymap};
        case XCB_XKB_STATE_NOTIFY: return {News::Kind::group, state->group};
        default: return {};
    }
}

bool X11KeyboardLayout::handle(const void* xcbEvent) {
    if (!connection_) return false;
    const News news = newsOf(xcbEvent, firstEvent_, device_);
    switch (news.kind) {
        case News::Kind::keymap:
            readKeymap();
            readGroup();
            return true;
        case News::Kind::group:
            if (news.group == group_) return false;
            group_ = news.group;
            return true;
        case News::Kind::none: return false;
    }
    return false;
}

void X11KeyboardLayout::readKeymap() {
    // Kept when the new one cannot be read: a layout a little old beats none.
    if (xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, connection_, device_, XKB_KEYMAP_COMPILE_NO_FLAGS)) {
        xkb_keymap_unref(keymap_);
        keymap_ = keymap;
    }
}

void X11KeyboardLayout::readGroup() {
    if (!keymap_) return;
    if (xkb_state* state = xkb_x11_state_new_from_device(keymap_, connection_, device_)) {
        group_ = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
        xkb_state_unref(state);
    }
}

}  // namespace quillaro::app
