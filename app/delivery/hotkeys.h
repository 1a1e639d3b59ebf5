// Hotkeys: the app's keys. Two are grabbed from the whole desktop: the
// user's shortcut (id 1), which opens or closes the popup, and Escape (id 2)
// while the shell asks for it (the unpinned popup or a preview shows), so
// that an Escape meant for them never also reaches the program that still
// has the keyboard. Typed into one of the app's own windows, Escape reaches
// that window as any key does. The panel keys (digits, Return, D) are never
// grabbed: they act only on keys typed into the window that takes them (the
// panel, while it has the keyboard), so a key meant for another program never
// picks a chat or answers a request, and never while a text field has the
// keyboard: a field gets every key typed into it.
#pragma once

#include <QObject>

#include <string>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/delivery/shortcut.h"
#include "app/platform/global_keys.h"
#include "core/model/uuid.h"

class QKeyEvent;

namespace quillaro::app {

class Hotkeys : public QObject {
public:
    static constexpr int kMainId = 1;
    static constexpr int kEscapeId = 2;
    // A new permission request ignores the Allow key this long, so that a
    // Return typed just before it appeared does not approve it.
    static constexpr double kAllowDelay = 0.5;

    // `now` gives monotonic seconds; tests set it.
    explicit Hotkeys(GlobalKeys& keys, std::function<double()> now = nullptr);
    // Releases every key it holds.
    ~Hotkeys() override;

    // Grabs the shortcut; on success the previous one is let go.
    GlobalKeys::Grab registerMain(const Shortcut& shortcut);
    bool hasMain() const { return hasMain_; }
    // Grabs Escape from the whole desktop, or lets it go. A key another
    // program holds stays that program's.
    void grabEscape(bool grab);
    bool escapeGrabbed() const { return hasEscape_; }

    // The panel keys that act now, as key codes in list order. A new
    // `permissionRequest` (the one Return and D would answer) restarts the
    // Allow key's delay.
    void setPanelKeys(const std::vector<uint32_t>& codes, std::optional<quillaro::UUID> permissionRequest = {});
    const std::vector<uint32_t>& panelCodes() const { return panelCodes_; }

    // Watches keys typed into the app's own windows for the panel keys and
    // takes those it acts on.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The shortcut typed into one of the app's windows rather than caught by
    // its grab (the keyboard was held for the popup): acts as the grabbed one.
    // True when the key was the shortcut.
    bool handleTypedShortcut(const QKeyEvent& key);
    // A key typed into one of the app's windows: true when it was a panel key
    // and went to onPanelKey (or was held back by the Allow delay).
    bool handleTypedKey(uint32_t keyCode, uint32_t modifiers);

    // A key press as the stored form names it, and what its key types
    // unshifted (its label). Read from the layout by the key's hardware code,
    // so Shift or a French top row still names the key; absent for a key the
    // stored form has no code for (a lone modifier among them).
    struct Pressed {
        uint32_t keyCode;
        std::string characters;
    };
    std::optional<Pressed> keyOf(const QKeyEvent& key) const;

    // Whether panel keys typed into this widget (the one with the keyboard,
    // not a text field) are the panel's; none takes them when unset.
    std::function<bool(const QWidget& receiver)> takesPanelKeys;
    // Whether Return typed into this widget is its own (a control the user
    // moved to with Tab): then it is not the panel's Allow key.
    std::function<bool(const QWidget& receiver)> ownsReturn;

    std::function<void()> onToggle;
    std::function<void()> onEscape;
    std::function<void(uint32_t keyCode)> onPanelKey;

private:
    void pressed(int id);

    GlobalKeys& keys_;
    std::function<double()> now_;
    bool hasMain_ = false;
    Shortcut main_;
    bool hasEscape_ = false;
    std::vector<uint32_t> panelCodes_;
    std::optional<quillaro::UUID> permissionRequest_;
    double allowFrom_ = 0;
};

}  // namespace quillaro::app
