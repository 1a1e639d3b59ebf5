/*
 * Reads a chat's chips from the draft store once per key, answers from that copy until reread(),
 * and writes changes to both the copy and the store.
 */
#include "app/popup/chat_chips.h"

#include <QFileInfo>

namespace quillaro::app {

Chips Chips::joined(const Chips& other) const {
    Chips out = *this;
    for (const QString& file : other.files)
        if (!out.files.contains(file)) out.files << file;
    // With nothing pasted here, the other block is taken alone, without a leading line break.
    if (other.pasted) out.pasted = pasted ? *pasted + QStringLiteral("\n") + *other.pasted : other.pasted;
    return out;
}

QString ChatChips::keyOf(const Session& chat) {
    // A demo chat has no key of its own: its id serves for as long as it lives.
    const QString owner = chat.key ? DraftStore::chatKey(*chat.key) : QString::fromStdString(chat.id.uuidString());
    return DraftStore::barKey + u':' + owner;
}

const Chips& ChatChips::of(const QString& key) const {
    if (auto found = read_.find(key); found != read_.end()) return found->second;
    Chips chips;
    if (const auto draft = drafts_.draft(key)) {
        if (draft->pasted && !draft->pasted->isEmpty()) chips.pasted = draft->pasted;
        for (const QString& file : draft->files)
            if (QFileInfo::exists(file)) chips.files << file;
    }
    // A key without chips is remembered too. Map entries stay in place, so the returned reference
    // holds until reread(), though put() changes what it shows.
    return read_[key] = std::move(chips);
}

void ChatChips::put(const QString& key, const Chips& chips) {
    read_[key] = chips;
    // Starts from the stored draft so that the text typed there is saved back with the chips.
    Draft draft = drafts_.draft(key).value_or(Draft{});
    draft.pasted = chips.pasted;
    draft.files = chips.files;
    drafts_.save(key, draft);
}

}  // namespace quillaro::app
