// SessionWindows: the chats' own windows, one per chat, each growing out of
// where it was asked for and listed in the taskbar; a second ask raises the
// one open. GUI thread; owned by the shell's windows, which build each
// window's view.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/platform/platform.h"
#include "app/windows/cursor_panel.h"
#include "core/model/uuid.h"

namespace quillaro::app {

class SessionWindows {
public:
    struct Parts {
        Platform& platform;
        // The view of a chat's window, whose content grows out of `origin`.
        std::function<QWidget*(const UUID& chat, QPointF origin)> view;
        // Fades a window's opacity, then runs `done`.
        std::function<void(QWidget& window, double from, double to, double seconds, std::function<void()> done)> fade;
        std::function<bool()> reduceMotion;
    };
    static constexpr double kFade = 0.14;

    explicit SessionWindows(Parts parts) : parts_(std::move(parts)) {}
    ~SessionWindows();
    SessionWindows(const SessionWindows&) = delete;
    SessionWindows& operator=(const SessionWindows&) = delete;

    CursorPanel* window(const UUID& chat) const;
    size_t count() const { return panels_.size(); }
    // The chat whose window `window` is, if any.
    std::optional<UUID> chatOf(const QWidget* window) const;
    // Opens the chat's window growing out of `from` (bottom-left space; a
    // point at the pointer when null), or raises the one open: true when it
    // made a new one. With `keyboard` (it was asked for from a window of ours
    // that had the keyboard) the window takes the keyboard, for its keys.
    bool open(const UUID& chat, const QRectF& from, bool keyboard = false);
    void close(const UUID& chat);
    void closeAll();

private:
    Parts parts_;
    std::map<UUID, QPointer<CursorPanel>> panels_;
    // Windows fading out after their chat closed: gone with the rest if the
    // windows go first, as their fade's last step then never runs.
    std::vector<QPointer<CursorPanel>> closing_;
};

}  // namespace quillaro::app
