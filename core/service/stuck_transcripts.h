// StuckTranscripts: the chats' transcripts whose read was found stuck, kept
// from one run to the next (StuckFiles). A chat whose transcript is still
// the very file that stuck is held back from the reads at a start, rather
// than read once more and stuck again, until that file changes or the user
// asks for it to be read. The chats' reads tell it, before each read, which
// file the chat's transcript is, so that a read found stuck names its file
// without looking at it again.
// Called on the hook threads, the reads' threads and the work queue; owned
// by the session service, beside the reads it holds back.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/model/session_store.h"
#include "core/service/call_gate.h"
#include "core/service/chat_reads.h"
#include "core/service/stuck_files.h"

namespace quillaro {

class StuckTranscripts {
public:
    StuckTranscripts(std::filesystem::path file, SessionStore& store) : store_(store), files_(std::move(file)) {}

    // Before each read of a chat, on its reads' thread: notes its transcript as it is now.
    void noteTranscript(const SessionKey& key, CallGate& owner);
    // A read of the chat was found stuck: its transcript, as noted, is remembered.
    void stuck(const SessionKey& key);
    // At a start: holds back from `reads` the chats whose transcript is
    // remembered as stuck; those chats.
    std::vector<SessionKey> holdBack(ChatReads& reads);
    // Looks, among the reads, at the files of the chats held back: a chat
    // whose transcript changed or went is let go.
    void checkHeldBack(ChatReads& reads);
    // The user asks for the chat to be read again.
    void readAgain(const SessionKey& key, ChatReads& reads);

private:
    std::optional<std::string> transcriptOf(const SessionKey& key) const;

    SessionStore& store_;
    StuckFiles files_;
    std::mutex mutex_;
    std::unordered_map<SessionKey, StuckFiles::Identity> noted_;
};

}  // namespace quillaro
