// ChatChips: the files and pasted block the popup holds for each chat. They
// stay with the chat they were dropped or pasted on, so that a reply to
// another chat never carries them. A chat's are kept in the drafts under
// "bar:" + the chat's own draft key, beside the text typed for it; the bar's
// draft ("bar") keeps the loose ones, made while no chat showed or saved
// before chips had a chat.
//
// GUI thread only; owned by the popup's model, over the one draft store.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

#include "app/store/draft_store.h"
#include "app/store/view_types.h"

namespace quillaro::app {

// What a message carries besides its typed text.
struct Chips {
    std::optional<QString> pasted;  // never the empty string
    QStringList files;

    bool isEmpty() const { return !pasted && files.isEmpty(); }
    // These with `other`'s after them: files not yet here, the pasted blocks joined by a line break.
    Chips joined(const Chips& other) const;
};

class ChatChips {
public:
    explicit ChatChips(DraftStore& drafts) : drafts_(drafts) {}

    // Where the chips of `chat` are kept.
    static QString keyOf(const Session& chat);

    // The chips under `key`, as read once since the last reread(); files
    // deleted by then are left out, so their paths never reach an agent.
    const Chips& of(const QString& key) const;
    // Keeps them under `key`, beside the text that key's draft holds.
    void put(const QString& key, const Chips& chips);
    // The next reads take the drafts as they are now.
    void reread() { read_.clear(); }

private:
    DraftStore& drafts_;
    mutable std::map<QString, Chips> read_;
};

}  // namespace quillaro::app
