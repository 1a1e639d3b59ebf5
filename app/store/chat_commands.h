// ChatCommands: the user's actions on a chat from the popup, the panel and the
// chat windows, on top of the store's own: each ends in its one-line notice,
// a risky Allow arms before it allows, and a reply that waits for the agent's
// sign-in is kept until the sign-in succeeds. GUI thread only; the windows
// own one and pass its notices on.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "app/store/allow_confirm.h"
#include "app/store/app_store.h"
#include "app/store/chat_replies.h"
#include "app/store/notice_board.h"

namespace quillaro::app {

class ChatCommands : public QObject {
    Q_OBJECT
public:
    // `refused` plays when a press only arms a risky Allow.
    ChatCommands(AppStore& store, NoticeBoard& notices, Scheduler& scheduler, std::function<void()> refused);

    void decide(const UUID& chat, bool allow);
    // Allow from the chat's card or the panel's Return key: a risky or
    // shortened command arms first and is allowed by the second press.
    void allowPressed(const UUID& chat);
    AllowConfirm& allowConfirm() { return allowConfirm_; }
    void stop(const UUID& chat);
    void end(const UUID& chat);
    void remove(const UUID& chat) { store_.remove(chat); }
    ChatReplies::ContinuePlan continuePlan(const Session& chat) const;
    // True when the text reached the agent, or is on its way to the agent's
    // tool (a chat that is over: checked off the GUI thread, and a text that
    // could not be sent becomes the chat's draft again); a text that waits
    // for the agent's sign-in is kept in pendingSend.
    bool reply(const UUID& chat, const QString& text);
    struct PendingSend {
        UUID chat;
        QString text;
        bool operator==(const PendingSend&) const = default;
    };
    const std::optional<PendingSend>& pendingSend() const { return pendingSend_; }
    // Starts the agent's command-line sign-in; on success sends the kept reply.
    void connectAgent(Agent agent);

private:
    // Tells the user how a reply went and keeps its text for after a
    // sign-in; whether it reached the agent.
    bool settle(const ChatReplies::Outcome& outcome, Agent agent, const UUID& chat, const QString& text);

    AppStore& store_;
    NoticeBoard& notices_;
    std::function<void()> refused_;
    AllowConfirm allowConfirm_;
    std::optional<PendingSend> pendingSend_;
};

}  // namespace quillaro::app
