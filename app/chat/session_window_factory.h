// The chat views as the shell's windows make them: the controller's chat
// actions, and the content of a chat's own window. Set the result of
// sessionWindowViews() as CursorWindows::Views::session.
#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

#include "app/chat/session_detail.h"

namespace quillaro::app {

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
};

// Makes a chat's window content; its Close closes that window.
std::function<QWidget*(CursorWindows&, const UUID&, QPointF)> sessionWindowViews(ChatParts parts);

}  // namespace quillaro::app
