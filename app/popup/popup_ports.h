// The popup's narrow views of the rest of the application: what it reads of
// the app store, what it asks of the controller, and how it plays sounds.
// Each has a fake in the tests, so the popup's rules run without a display.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "app/popup/handoff_model.h"
#include "app/store/continue_plan.h"
#include "app/store/notice_board.h"
#include "app/store/view_types.h"
#include "core/records/usage_reader.h"
#include "core/sound/sound_synth.h"

namespace quillaro::app {

// The saved file's name, or the sentence saying why nothing was saved.
struct HandoffSave {
    std::optional<QString> name;
    std::optional<QString> error;  // none when the chat has no project folder
};

class PopupStore {
public:
    virtual ~PopupStore() = default;
    // The live chats in the store's own order.
    virtual const std::vector<Session>& sessions() const = 0;
    virtual QStringList quickReplies() const = 0;
    // None when the agent's state is not known.
    virtual std::optional<ConnectionState> connection(Agent agent) const = 0;
    virtual bool hasBackend() const = 0;
    // The agent's token use and limits as last read; none when unknown.
    virtual std::optional<PlatformUsage> usage(Agent agent) const = 0;
    // The session service has seen a hook request from the agent.
    virtual bool hasSeenEvents(Agent agent) const = 0;
    // Codex runs, connected, but its hooks wait for the user's OK in Codex.
    virtual bool codexAwaitsTrust() const { return false; }
    // Whether the agent's command-line tool is signed in; none when not known.
    virtual std::optional<bool> signedIn(Agent agent) const = 0;
    virtual void refreshUsage() = 0;
    virtual void refreshSignIn() = 0;
    // Made on the GUI thread from a snapshot of the chat; run anywhere.
    virtual HandoffModel::Gather handoffGather(const UUID& chat) const = 0;
    // Writes the hand-off into the chat's project folder.
    virtual HandoffSave saveHandoff(const QString& text, const UUID& chat) = 0;
};

// What starting a new chat gave: nothing (with the reason) or a started tool.
struct StartOutcome {
    std::optional<QString> unavailable;
    bool started() const { return !unavailable; }
};


class PopupController {
public:
    virtual ~PopupController() = default;
    virtual ContinuePlan continuePlan(const Session& chat) const = 0;
    // The chat whose message is kept until its agent is signed in, if any.
    virtual std::optional<UUID> pendingSendChat() const = 0;
    virtual bool pinned() const = 0;
    // The chat this opening of the popup is for (a notification's review); none usually.
    virtual std::optional<UUID> openedOn() const { return std::nullopt; }
    // The popup takes the keyboard.
    virtual void activateTextEntry() = 0;
    virtual void dismissPopup(bool restoreFocus) = 0;
    // Shows `text` once ever (a little later), remembered under `key`.
    virtual void hintOnce(const QString& key, const QString& text) = 0;
    // The toast, in the tone the notice carries.
    virtual void flash(Notice notice) = 0;
    virtual void decide(const UUID& chat, bool allow) = 0;
    // Whether the text went out.
    virtual bool reply(const UUID& chat, const QString& text) = 0;
    virtual void stopSession(const UUID& chat) = 0;
    virtual void endSession(const UUID& chat) = 0;
    // Returns once the store has dropped the chat.
    virtual void removeSession(const UUID& chat) = 0;
    // Brings the agent's own application to the front, or opens it.
    virtual void launchAgent(Agent agent) = 0;
    // Brings the chat's own window forward, or its agent's application.
    virtual void openInAgentApp(const UUID& chat) = 0;
    // Opens the chat in its own window, grown from `anchor` (in the popup
    // canvas's coordinates, origin top left).
    virtual void openChatWindow(const UUID& chat, const QRectF& anchor) = 0;
    // Shows an attached file large, or opens it.
    virtual void showAttachment(const QString& path) = 0;
    // Starts the agent's own sign-in; a failure comes back as a notice.
    virtual void connectAgent(Agent agent) = 0;
    // `onFailure` runs later on the GUI thread when the started tool fails.
    virtual StartOutcome startChat(Agent agent, const QString& folder, const QString& text,
                                   std::function<void(const QString&)> onFailure) = 0;
};

class PopupSounds {
public:
    virtual ~PopupSounds() = default;
    virtual bool muted() const = 0;
    // The user's interface-sounds preference.
    virtual bool interfaceSounds() const = 0;
    virtual void play(SoundSynth::Name name, float volume) = 0;
};

}  // namespace quillaro::app
