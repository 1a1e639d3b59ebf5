/*
 * Ties the remembered stuck files to the chats and their reads. The identity noted before a read
 * is what stuck() later hands to files_, and the chats are then held or released by what files_
 * remembers. mutex_ guards only noted_, and files_ has its own lock.
 */
#include "core/service/stuck_transcripts.h"

namespace quillaro {

std::optional<std::string> StuckTranscripts::transcriptOf(const SessionKey& key) const {
    const SharedSession chat = store_.chat(key);
    return chat ? chat->transcriptPath : std::nullopt;
}

void StuckTranscripts::noteTranscript(const SessionKey& key, CallGate& owner) {
    std::optional<std::string> path;
    if (auto pass = owner.enter()) path = transcriptOf(key);
    if (!path) return;
    // Looked at with no pass held: it may stick as the read would.
    const auto now = StuckFiles::Identity::at(*path);
    // The look above may have taken long. Without a second pass its answer is dropped and noted_
    // stays as it was.
    auto pass = owner.enter();
    if (!pass) return;
    std::lock_guard lock(mutex_);
    if (now) noted_[key] = *now;
    else noted_.erase(key);
}

void StuckTranscripts::stuck(const SessionKey& key) {
    const auto path = transcriptOf(key);
    std::lock_guard lock(mutex_);
    // A chat that has moved to another transcript since the note matches no path here, and nothing
    // is remembered.
    if (auto noted = noted_.find(key); path && noted != noted_.end() && noted->second.path == *path)
        files_.remember(noted->second);
}

std::vector<SessionKey> StuckTranscripts::holdBack(ChatReads& reads) {
    std::vector<SessionKey> held;
    for (const SharedSession& chat : store_.chats()) {
        if (!chat->transcriptPath || !files_.remembers(*chat->transcriptPath)) continue;
        reads.hold(chat->key);
        held.push_back(chat->key);
    }
    return held;
}

void StuckTranscripts::checkHeldBack(ChatReads& reads) {
    for (const SessionKey& key : reads.heldChats())
        reads.check(key, [this, key, &reads](CallGate& owner) {
            std::optional<std::string> path;
            if (auto pass = owner.enter()) path = transcriptOf(key);
            const auto now = path ? StuckFiles::Identity::at(*path) : std::nullopt;
            auto pass = owner.enter();
            // A chat without a transcript path is released too, as no file is left to hold it for.
            if (pass && (!path || !files_.isStuck(*path, now))) reads.release(key);
        });
}

void StuckTranscripts::readAgain(const SessionKey& key, ChatReads& reads) {
    if (const auto path = transcriptOf(key)) files_.forget(*path);
    reads.release(key);
}

}  // namespace quillaro
