/*
 * Feeds key symbols to an xkbcommon compose state and turns its status into a step: pending,
 * composed with text, or the default step. Without a state, feed() gives the default step for
 * every key.
 */
#include "app/platform/linux/xkb_key_composer.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstring>

namespace quillaro::app {

namespace {

// The table of the locale the program runs in, or the C locale's, which
// holds the dead keys of the Latin layouts.
xkb_compose_table* composeTable(xkb_context* context) {
    // A null second argument only asks for the locale and changes nothing.
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (locale && std::strcmp(locale, "C") != 0)
        if (auto* table = xkb_compose_table_new_from_locale(context, locale, XKB_COMPOSE_COMPILE_NO_FLAGS)) return table;
    return xkb_compose_table_new_from_locale(context, "C", XKB_COMPOSE_COMPILE_NO_FLAGS);
}

}  // namespace

XkbKeyComposer::XkbKeyComposer() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return;
    if (xkb_compose_table* table = composeTable(context)) {
        state_ = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
        // The state holds its own reference to the table, so this one can go; the same holds for
        // the context below.
        xkb_compose_table_unref(table);
    }
    xkb_context_unref(context);
}

XkbKeyComposer::~XkbKeyComposer() { xkb_compose_state_unref(state_); }

KeyComposer::Step XkbKeyComposer::feed(uint32_t keysym) {
    // Modifier keys are ignored by the compose state, so pressing Shift within a sequence does not
    // break it.
    if (!state_ || xkb_compose_state_feed(state_, keysym) == XKB_COMPOSE_FEED_IGNORED) return {};
    switch (xkb_compose_state_get_status(state_)) {
        case XKB_COMPOSE_COMPOSING: return {Step::Kind::pending, {}};
        case XKB_COMPOSE_COMPOSED: {
            char text[64] = {};
            xkb_compose_state_get_utf8(state_, text, sizeof text);
            // Comes after the text is copied out, because a reset state has none to give.
            reset();
            return {Step::Kind::composed, QString::fromUtf8(text)};
        }
        case XKB_COMPOSE_CANCELLED: reset(); return {};
        case XKB_COMPOSE_NOTHING: return {};
    }
    return {};
}

void XkbKeyComposer::reset() {
    if (state_) xkb_compose_state_reset(state_);
}

}  // namespace quillaro::app
