#include "app/delivery/hotkeys.h"

#include <QApplication>
#include <QWidget>
#include <QKeyEvent>

#include <algorithm>

#include "app/delivery/typed_key.h"
#include "app/platform/key_map.h"
#include "core/base/clock.h"

namespace quillaro::app {

Hotkeys::Hotkeys(GlobalKeys& keys, std::function<double()> now)
    : keys_(keys), now_(now ? std::move(now) : quillaro::monotonicSeconds) {
    keys_.onPressed = [this](int id) { pressed(id); };
}

Hotkeys::~Hotkeys() {
    keys_.onPressed = nullptr;
    grabEscape(false);
    if (hasMain_) keys_.release(kMainId);
}

GlobalKeys::Grab Hotkeys::registerMain(const Shortcut& shortcut) {
    // The grab under the same id replaces the old key only when it succeeds.
    auto grab = keys_.grab(kMainId, shortcut.keyCode, shortcut.modifiers);
    if (grab == GlobalKeys::Grab::grabbed) {
        hasMain_ = true;
        main_ = shortcut;
    }
    return grab;
}

void Hotkeys::grabEscape(bool grab) {
    if (grab == hasEscape_) return;
    if (grab) {
        hasEscape_ = keys_.grab(kEscapeId, KeyMap::kEscape, 0) == GlobalKeys::Grab::grabbed;
    } else {
        keys_.release(kEscapeId);
        hasEscape_ = false;
    }
}

void Hotkeys::setPanelKeys(const std::vector<uint32_t>& codes, std::optional<quillaro::UUID> permissionRequest) {
    panelCodes_ = codes;
    if (permissionRequest && permissionRequest != permissionRequest_) allowFrom_ = now_() + kAllowDelay;
    permissionRequest_ = permissionRequest;
}

bool Hotkeys::handleTypedKey(uint32_t keyCode, uint32_t modifiers) {
    // A layout may type its digits with Shift (a French top row does): the
    // key is its digit either way.
    if (digitOf(keyCode)) modifiers &= ~KeyMap::kShift;
    if (modifiers != 0 || std::find(panelCodes_.begin(), panelCodes_.end(), keyCode) == panelCodes_.end())
        return false;
    if (keyCode == KeyMap::kReturn && now_() < allowFrom_) return true;
    if (onPanelKey) onPanelKey(keyCode);
    return true;
}

bool Hotkeys::handleTypedShortcut(const QKeyEvent& key) {
    if (!hasMain_) return false;
    const auto typed = keyOf(key);
    if (!typed || typed->keyCode != main_.keyCode ||
        KeyMap::modifiersOfQt(key.modifiers() & ~Qt::KeypadModifier) != main_.modifiers)
        return false;
    pressed(kMainId);
    return true;
}

bool Hotkeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || panelCodes_.empty()) return QObject::eventFilter(watched, event);
    // A key press passes its window's QWindow and then the focused widget;
    // act at the widget. Taking the key stops it from reaching the parents.
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || !takesPanelKeys || !takesPanelKeys(*receiver)) return false;
    // A text field (anything that takes typed text) gets its keys.
    if (receiver->testAttribute(Qt::WA_InputMethodEnabled)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat()) return false;
    const auto pressed = keyOf(*key);
    // A key the control ignores goes on to its parents: ask of the control with the keyboard too.
    const QWidget* focused = QApplication::focusWidget();
    if (pressed && pressed->keyCode == KeyMap::kReturn && ownsReturn &&
        (ownsReturn(*receiver) || (focused && ownsReturn(*focused))))
        return false;
    return pressed && handleTypedKey(pressed->keyCode, KeyMap::modifiersOfQt(key->modifiers() & ~Qt::KeypadModifier));
}

std::optional<Hotkeys::Pressed> Hotkeys::keyOf(const QKeyEvent& key) const {
    auto typed = typedKey(keys_, key);
    if (!typed) return std::nullopt;
    return Pressed{typed->keyCode, std::move(typed->characters)};
}

void Hotkeys::pressed(int id) {
    if (id == kMainId && onToggle) onToggle();
    else if (id == kEscapeId && onEscape) onEscape();
}

}  // namespace quillaro::app
