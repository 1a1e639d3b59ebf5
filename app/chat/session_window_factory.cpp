/*
 * Wires chat pages to the controller. Both makers return a function that copies the parts and, for
 * each chat opened, bundles them with fresh controls into ChatServices. A chat's window and the
 * panel differ in what surrounds the page: the window gets Close, the panel gets Back and a dialog
 * wrapper that keeps it pinned.
 */
#include "app/chat/session_window_factory.h"

#include "app/chat/session_window_view.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app {

// Filled by position in the order of ChatControls' fields. The lambdas hold `w` by reference, so
// it has to outlive every page made with them.
ChatControls chatControls(CursorWindows& w) {
    return {
        [&w](const UUID& chat, const QString& text) { return w.reply(chat, text); },
        [&w](const UUID& chat, bool allow) { allow ? w.allowPressed(chat) : w.decide(chat, false); },
        [&w](const UUID& chat) { w.stopSession(chat); },
        [&w](const UUID& chat) { w.endSession(chat); },
        [&w](const UUID& chat) { w.removeSession(chat); },
        [&w](const UUID& chat) { w.openInAgentApp(chat); },
        [&w](Agent agent) { w.connectAgent(agent); },
        [&w](const Session& chat) { return w.continuePlan(chat); },
        [&w](const UUID& chat) { return w.pendingSend() && w.pendingSend()->chat == chat; },
        [&w](const QString& path) { w.showAttachment(path); },
    };
}

std::function<QWidget*(CursorWindows&, const UUID&, QPointF)> sessionWindowViews(ChatParts parts) {
    return [parts](CursorWindows& w, const UUID& chat, QPointF origin) -> QWidget* {
        // The store and drafts are dereferenced here, so both must be set; the other pointers may
        // be null.
        ChatServices services{*parts.store, *parts.drafts, chatControls(w), &w.notices(), parts.attachments,
                              parts.thumbnails, parts.scheduler, parts.home, parts.gate, parts.clock};
        services.confirm = &w.allowConfirm();
        services.clipboard = parts.clipboard;
        auto* view = new SessionWindowView(std::move(services), chat, origin);
        view->onClose() = [&w, chat] { w.closeSessionWindow(chat); };
        return view;
    };
}

std::function<QWidget*(const UUID&, bool, QWidget*)> panelChatPages(ChatParts parts, CursorWindows& windows) {
    return [parts, &windows](const UUID& chat, bool showsBack, QWidget* parent) -> QWidget* {
        ChatServices services{*parts.store, *parts.drafts, chatControls(windows), &windows.notices(), parts.attachments,
                              parts.thumbnails, parts.scheduler, parts.home, parts.gate, parts.clock};
        services.confirm = &windows.allowConfirm();
        services.clipboard = parts.clipboard;
        // A click inside the file dialog would otherwise close the panel under it.
        services.whileDialog = [&windows](const std::function<void()>& dialog) {
            // Pins only an unpinned panel and afterwards compares again instead of blindly
            // toggling: if it was unpinned during the dialog, both values are false and it stays
            // so.
            const bool wasPinned = windows.pinned();
            if (!wasPinned) windows.togglePinned();
            dialog();
            if (windows.pinned() != wasPinned) windows.togglePinned();
        };
        auto* page = new SessionDetail(std::move(services), chat, showsBack, false, parent);
        page->onBack = [&windows] { windows.back(); };
        return page;
    };
}

}  // namespace quillaro::app
