// ChatReads: where the agents' files that hook calls need are read, behind
// the calls. Each chat's reads run one at a time in the order asked; the
// reads of different chats run side by side on a few threads, made as they
// are needed. A read stuck on one chat's file (a transcript on a hung network
// mount) holds up that chat's later reads only, and however many chats ask
// or how long their files take, no more than kThreads threads wait on them.
// Called from the hook threads; owned by the session service, which stops it
// before the parts its reads use go.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/model/session_key.h"

namespace quillaro {

class ChatReads {
public:
    using Read = std::function<void()>;

    // How many chats' files may be read at once.
    static constexpr size_t kThreads = 4;

    // Its threads are named `threadName`.
    explicit ChatReads(std::string threadName);
    ~ChatReads();
    ChatReads(const ChatReads&) = delete;
    ChatReads& operator=(const ChatReads&) = delete;

    // Runs `read` once the chat's reads asked before it have run. Nothing
    // after stop().
    void async(const SessionKey& key, Read read);
    // Waits until every read asked so far has run. Not from a read.
    void waitForQueued();
    // Drops the reads not begun and waits for those running. Not from a read.
    void stop();

private:
    struct Waiting {
        uint64_t number;
        Read read;
    };
    void serve();

    const std::string threadName_;
    std::mutex mutex_;
    std::condition_variable wake_;      // a chat's read is ready, or the end
    std::condition_variable finished_;  // a read ran or was dropped
    // The reads waiting of each chat with one running or ready; a chat
    // leaves once none waits after its last read ran.
    std::unordered_map<SessionKey, std::deque<Waiting>> chats_;
    std::deque<SessionKey> ready_;                // chats with reads waiting, none running
    std::set<uint64_t> unfinished_;               // the numbers of the reads asked and not yet run
    uint64_t asked_ = 0;
    size_t idle_ = 0;  // threads waiting for a ready chat
    size_t live_ = 0;  // threads made and not yet ended
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace quillaro
