// Arbitrary bytes as what the X server hands over of the keyboard, which any
// client can set: an XKB event (the first 32 bytes, as every X event has at
// least) and a keymap (the rest, as xkbcomp loads one). Reading them never
// crashes; an event tells something only when it is XKB's for the core
// keyboard, and the layout it names is its own byte; a key's levels, in any
// layout however large, are keysyms of that key, never NoSymbol, at most one
// for each of its levels.
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/platform/linux/x11_keyboard_layout.h"
#include "fuzz_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    using News = X11KeyboardLayout::News;
    quillaro::fuzzing::FuzzBytes in{{reinterpret_cast<const char*>(data), size}};
    const uint8_t firstEvent = in.byte();
    const int32_t device = in.byte();
    uint8_t event[32] = {};
    const std::string_view taken = in.take(sizeof event);
    std::memcpy(event, taken.data(), taken.size());
    const News news = X11KeyboardLayout::newsOf(event, firstEvent, device);
    // XKB's events: its code, the kind of event (byte 1), the device (byte 8)
    // and, in a change of state, the layout in use (byte 13).
    const bool ours = (event[0] & 0x7f) == firstEvent && event[8] == device;
    if (news.kind != News::Kind::none && !ours) std::abort();
    if (news.group != (news.kind == News::Kind::group ? event[13] : 0)) std::abort();

    // No files of the system's: the keymap is the input's alone.
    static xkb_context* context = [] {
        xkb_context* made = xkb_context_new(
            xkb_context_flags(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        xkb_context_set_log_level(made, XKB_LOG_LEVEL_CRITICAL);
        return made;
    }();
    xkb_keymap* keymap =
        xkb_keymap_new_from_buffer(context, in.rest.data(), in.rest.size(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return 0;
    const uint32_t first = xkb_keymap_min_keycode(keymap), last = xkb_keymap_max_keycode(keymap);
    // Keys past the keyboard's too; as many as the X server's key codes.
    for (uint32_t key = first > 0 ? first - 1 : 0; key <= last + 1 && key < first + 256; ++key) {
        for (const uint32_t group : {0u, 1u, 3u, news.group, 255u, UINT32_MAX}) {
            const auto levels = X11KeyboardLayout::levelsIn(keymap, key, group);
            const uint32_t layouts = xkb_keymap_num_layouts_for_key(keymap, key);
            if (layouts == 0 ? !levels.empty() : levels.size() > xkb_keymap_num_levels_for_key(keymap, key, group % layouts))
                std::abort();
            for (const uint32_t keysym : levels)
                if (keysym == XKB_KEY_NoSymbol) std::abort();
        }
    }
    xkb_keymap_unref(keymap);
    return 0;
}
