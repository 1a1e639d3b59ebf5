// The popup's controller in the running application: the shell's windows
// (notices, answers, replies, pinning, the keyboard, dismissing), the app
// store for starting chats and the back end for bringing an agent's own
// application forward.
#pragma once

#include "app/popup/popup_ports.h"
#include "app/store/app_store.h"
#include "app/windows/cursor_windows.h"

namespace quillaro::app {
class Backend;

class CursorWindowsController final : public PopupController {
public:
    // `backend` may be null (tests, no back end): nothing is launched then.
    CursorWindowsController(CursorWindows& windows, AppStore& store, Backend* backend)
        : windows_(windows), store_(store), backend_(backend) {}

    ContinuePlan continuePlan(const Session& chat) const override;
    std::optional<UUID> pendingSendChat() const override;
    bool pinned() const override { return windows_.pinned(); }
    std::optional<UUID> openedOn() const override { return windows_.openedOn(); }
    void activateTextEntry() override { windows_.activateTextEntry(); }
    void dismissPopup(bool restoreFocus) override { windows_.dismissPopup(restoreFocus); }
    void hintOnce(const QString& key, const QString& text) override { windows_.hintOnce(key, text, std::nullopt); }
    void flash(Notice notice) override { windows_.flash(std::move(notice)); }
    void decide(const UUID& chat, bool allow) override { windows_.decide(chat, allow); }
    bool reply(const UUID& chat, const QString& text) override { return windows_.reply(chat, text); }
    void stopSession(const UUID& chat) override { windows_.stopSession(chat); }
    void endSession(const UUID& chat) override { windows_.endSession(chat); }
    void removeSession(const UUID& chat) override { windows_.removeSession(chat); }
    void launchAgent(Agent agent) override;
    void openInAgentApp(const UUID& chat) override { windows_.openInAgentApp(chat); }
    void openChatWindow(const UUID& chat, const QRectF& anchor) override;
    void showAttachment(const QString& path) override { windows_.showAttachment(path); }
    void connectAgent(Agent agent) override { windows_.connectAgent(agent); }
    StartOutcome startChat(Agent agent, const QString& folder, const QString& text,
                           std::function<void(const QString&)> onFailure) override;

private:
    CursorWindows& windows_;
    AppStore& store_;
    Backend* backend_;
};

}  // namespace quillaro::app
