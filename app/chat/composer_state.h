// ComposerState: the reply a chat's composer holds (typed text and attached
// files), its placeholder and send rules, and its draft. Every change is
// saved to the chat's draft, which the draft store writes 0.4 s later; only
// a reply the controller accepted empties it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "app/store/continue_plan.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class DraftStore;

class ComposerState {
public:
    // Sends one composed message; true when the controller accepted it.
    using Reply = std::function<bool(const QString& message)>;

    // Starts from the draft stored under `draftKey`, if any, with the files of
    // it that still exist.
    ComposerState(DraftStore& drafts, QString draftKey, Reply reply);

    static QString placeholder(const Session& session, ContinuePlan plan, bool dropTargeted);
    // Quick replies are offered only to a chat that takes a reply now.
    static bool showsQuickReplies(const Session& session, ContinuePlan plan);

    const QString& text() const { return text_; }
    const QStringList& files() const { return files_; }
    void setText(const QString& text);
    // Appends the files not attached yet, in order.
    void attach(const QStringList& paths);
    void detach(const QString& path);

    // There is a message to send: the same test that sending makes.
    bool canSend() const;
    // The send button: the typed text with the files.
    bool send();
    // Return: sends only when something was typed (files alone go by the button).
    bool submit();
    // A quick reply: its own text with the files; what was typed stays.
    bool sendQuickReply(const QString& reply);
    // The controller refused, after accepting it, the message this composer
    // sent last (a chat that is over, whose agent's tool then could not take
    // it): its typed text and files come back, in front of anything typed
    // since. False when `message` under `draftKey` is not that message.
    bool takeBack(const QString& draftKey, const QString& message);
    DraftStore& drafts() { return drafts_; }

private:
    struct Sent {
        QString message;
        QString text;  // empty for a quick reply: the user typed none of it
        QStringList files;
    };
    bool sendMessage(const QString& typed, const QString& keptText);
    void saveDraft();

    DraftStore& drafts_;
    QString key_;
    Reply reply_;
    QString text_;
    QStringList files_;
    std::optional<Sent> sent_;
};

}  // namespace quillaro::app
