// The chat views as the shell's windows make them: the controller's chat
// actions, the content of a chat's own window (set sessionWindowViews() as
// CursorWindows::Views::session) and the panel's chat page (set
// panelChatPages() as PanelPages::chat).
#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

#include "app/chat/session_detail.h"

namespace quillaro::app {
class MotionGate;

class CursorWindows;

// The chat actions of the controller that owns the windows.
ChatControls chatControls(CursorWindows& windows);

// What every chat page gets besides its controls.
struct ChatParts {
    AppStore* store = nullptr;
    DraftStore* drafts = nullptr;
    Scheduler* scheduler = nullptr;
    Attachments* attachments = nullptr;
    Thumbnails* thumbnails = nullptr;
    QString home;
    MotionGate* gate = nullptr;  // reduce motion; the shared gate when absent
    const Clock* clock = nullptr;  // the animations' clock; monotonic when absent
    Clipboard* clipboard = nullptr;  // pastes; the field reads the clipboard through Qt when absent
};

// Makes a chat's window content; its Close closes that window.
std::function<QWidget*(CursorWindows&, const UUID&, QPointF)> sessionWindowViews(ChatParts parts);

// Makes the panel's page of a chat (PanelPages::chat); its Back goes back.
std::function<QWidget*(const UUID&, bool showsBack, QWidget*)> panelChatPages(ChatParts parts, CursorWindows& windows);

}  // namespace quillaro::app
