#include "app/popup/cursor_windows_controller.h"

#include <memory>

#include "app/delivery/backend.h"

namespace quillaro::app {

ContinuePlan CursorWindowsController::continuePlan(const Session& chat) const { return windows_.continuePlan(chat); }

std::optional<UUID> CursorWindowsController::pendingSendChat() const {
    if (const auto& pending = windows_.pendingSend()) return pending->chat;
    return std::nullopt;
}

void CursorWindowsController::openChatWindow(const UUID& chat, const QRectF& anchor) {
    // The windows work in the bottom-left space; the canvas's origin is the
    // popup's top-left corner. Without a popup the window grows from the pointer.
    const QRectF frame = windows_.popupFrame();
    QRectF from;
    if (!frame.isNull())
        from = QRectF(frame.left() + anchor.left(), frame.bottom() - anchor.bottom(), anchor.width(), anchor.height());
    windows_.openSessionWindow(chat, from);
}

void CursorWindowsController::launchAgent(Agent agent) {
    if (backend_) backend_->launch(kindOf(agent));
}

StartOutcome CursorWindowsController::startChat(Agent agent, const QString& folder, const QString& text,
                                                std::function<void(const QString&)> onFailure) {
    // The store tells a refusal at once and a failed tool later; only the
    // later one goes to onFailure, the refusal is the outcome.
    struct Reasons {
        bool returned = false;
        std::optional<QString> refusal;
    };
    auto reasons = std::make_shared<Reasons>();
    const bool started = store_.startChat(agent, folder, text, [reasons, onFailure](const QString& reason) {
        if (!reasons->returned) reasons->refusal = reason;
        else if (onFailure) onFailure(reason);
    });
    reasons->returned = true;
    if (started) return {};
    return {reasons->refusal.value_or(QStringLiteral("Couldn't start the chat."))};
}

}  // namespace quillaro::app
