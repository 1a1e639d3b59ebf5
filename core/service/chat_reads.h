// ChatReads: where the agents' files are read, behind the hook calls and the
// watchers. Each chat's reads run one at a time in the order asked; the
// reads of different chats run side by side on a few threads, made as they
// are needed. A read stuck on one chat's file (a transcript on a hung network
// mount) holds up that chat's later reads only, and however many chats ask
// or how long their files take, no more than kThreads threads wait on them.
//
// A stop waits a moment for the reads running, then leaves those still stuck
// to end on their own threads, after their owner has gone. So a read touches
// its owner only through a pass of the gate it is given (CallGate), and
// never reads a file while it holds one: a stop closes the gate, waiting for
// the passes held, and a read that ends later finds it closed.
// Called from the hook threads and the work queue; owned by the session
// service, which stops it before the parts its reads use go.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/model/session_key.h"
#include "core/service/call_gate.h"

namespace quillaro {

class ChatReads {
public:
    // Reads the files with no pass, and touches the owner inside `owner`.
    using Read = std::function<void(CallGate& owner)>;

    // How many chats' files may be read at once.
    static constexpr size_t kThreads = 4;
    // How long a stop waits for the reads running.
    static constexpr double kStopWait = 1.0;

    // Its threads are named `threadName`.
    explicit ChatReads(std::string threadName);
    ~ChatReads();
    ChatReads(const ChatReads&) = delete;
    ChatReads& operator=(const ChatReads&) = delete;

    // Runs `read` once the chat's reads asked before it have run. Nothing
    // after stop().
    void async(const SessionKey& key, Read read);
    // The same, unless the chat has a read running or waiting: for a check
    // that is asked again and again, so that none piles up behind a stuck
    // read. Whether it was asked.
    bool asyncUnlessBusy(const SessionKey& key, Read read);
    // Waits until every read asked so far has run. Not from a read.
    void waitForQueued();
    // Drops the reads not begun, waits up to kStopWait for those running,
    // then closes the owner's gate, so that none still running touches the
    // owner once it returns. Not from a read.
    void stop();

private:
    struct Waiting {
        uint64_t number;
        Read read;
    };
    // What the threads use: shared with them, as a stuck one outlives the reads.
    struct State {
        explicit State(std::string name) : threadName(std::move(name)) {}
        const std::string threadName;
        CallGate owner;
        std::mutex mutex;
        std::condition_variable wake;      // a chat's read is ready, or the end
        std::condition_variable finished;  // a read ran or was dropped, or a thread ended
        // The reads waiting of each chat with one running or ready; a chat
        // leaves once none waits after its last read ran.
        std::unordered_map<SessionKey, std::deque<Waiting>> chats;
        std::deque<SessionKey> ready;   // chats with reads waiting, none running
        std::set<uint64_t> unfinished;  // the numbers of the reads asked and not yet run
        uint64_t asked = 0;
        size_t idle = 0;  // threads waiting for a ready chat
        size_t live = 0;  // threads made and not yet ended
        bool stopping = false;
        bool stopped = false;  // a stop has closed the gate
    };
    // Under the state's lock.
    void enqueue(const SessionKey& key, Read read);
    static void serve(const std::shared_ptr<State>& state);

    const std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;  // under the state's lock
};

}  // namespace quillaro
