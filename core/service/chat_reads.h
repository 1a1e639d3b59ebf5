// ChatReads: where the agents' files are read, behind the hook calls and the
// watchers. Each chat's reads run one at a time in the order asked; the
// reads of different chats run side by side, no more than kThreads at once.
//
// A read that has run for kStuckAfter is taken as stuck (a transcript on a
// hung network mount, whose read may never return): it no longer counts
// among those kThreads, so that another thread takes the other chats'
// reads and a stuck read of one chat never holds up another's. Until it
// returns, that chat is not read again: its reads waiting are dropped, and
// those asked are not taken. Each thread that waits on a stuck read is one
// chat's, and no more than kStuckThreads of them are made. The owner may
// hold a chat back the same way (its file stuck in an earlier run) until it
// lets go; only its checks are taken meanwhile.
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
#include <unordered_set>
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
    // How long a read runs before it is taken as stuck: far longer than an
    // agent's file takes to read from a disk that answers.
    static constexpr double kStuckAfter = 2.0;
    // How many threads may wait on stuck reads, besides kThreads.
    static constexpr size_t kStuckThreads = 28;
    // How long a stop waits for the reads running.
    static constexpr double kStopWait = 1.0;

    // Run on a reads' thread before each read of a chat, as a part of it.
    using BeforeRead = std::function<void(const SessionKey& key, CallGate& owner)>;

    // Its threads are named `threadName`. `onStuck` is told of each chat
    // whose read is found stuck, once until that read returns, on the
    // thread that asked for a read then, with no lock of this held.
    explicit ChatReads(std::string threadName, std::function<void(const SessionKey&)> onStuck = {},
                       BeforeRead beforeEach = {});
    ~ChatReads();
    ChatReads(const ChatReads&) = delete;
    ChatReads& operator=(const ChatReads&) = delete;

    // Runs `read` once the chat's reads asked before it have run. Nothing
    // after stop(), nor while the chat's read is stuck: whether it was asked.
    bool async(const SessionKey& key, Read read);
    // The same, unless the chat has a read running or waiting: for a check
    // that is asked again and again, so that none piles up behind a slow
    // read. Whether it was asked.
    bool asyncUnlessBusy(const SessionKey& key, Read read);
    // Reads of the chat are not taken until release(), but for its checks.
    void hold(const SessionKey& key);
    void release(const SessionKey& key);
    std::vector<SessionKey> heldChats() const;
    // asyncUnlessBusy(), for a chat held back too: a look at whether it may be read again.
    bool check(const SessionKey& key, Read read);
    // Finds the reads stuck since reads were last asked: for a caller's
    // timer, so that a chat's reads waiting behind stuck ones of others go
    // on, and the stuck chats are told, when no read is asked.
    void lookForStuck();
    // Waits until every read asked so far has run, was dropped or is stuck.
    // Not from a read.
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
    struct Running {
        uint64_t number;
        double since;  // monotonic seconds
    };
    // What the threads use: shared with them, as a stuck one outlives the reads.
    struct State {
        State(std::string name, std::function<void(const SessionKey&)> stuckCall, BeforeRead before)
            : threadName(std::move(name)), onStuck(std::move(stuckCall)), beforeEach(std::move(before)) {}
        const std::string threadName;
        const std::function<void(const SessionKey&)> onStuck;
        const BeforeRead beforeEach;
        CallGate owner;
        std::mutex mutex;
        std::condition_variable wake;      // a chat's read is ready, or the end
        std::condition_variable finished;  // a read ran or was dropped, or a thread ended
        // The reads waiting of each chat with one running or ready; a chat
        // leaves once none waits after its last read ran.
        std::unordered_map<SessionKey, std::deque<Waiting>> chats;
        std::deque<SessionKey> ready;   // chats with reads waiting, none running
        std::unordered_map<SessionKey, Running> running;
        std::unordered_set<SessionKey> stuck;  // of those running
        std::unordered_set<SessionKey> held;   // by the owner
        std::set<uint64_t> unfinished;  // the numbers of the reads asked and not yet run, dropped or stuck
        uint64_t asked = 0;
        size_t idle = 0;  // threads waiting for a ready chat
        size_t live = 0;  // threads made and not yet ended
        bool stopping = false;
        bool stopped = false;  // a stop has closed the gate
    };
    // Under the state's lock.
    void enqueue(const SessionKey& key, Read read);
    // Under the state's lock: takes the reads running past kStuckAfter as
    // stuck, the reads waiting behind them into `dropped`; the chats newly
    // stuck.
    std::vector<SessionKey> takeStuck(std::vector<Read>& dropped);
    // Outside the state's lock: lets go of the reads dropped, and tells of the chats newly stuck.
    void letGo(std::vector<Read>& dropped, const std::vector<SessionKey>& stuck);
    // Under the state's lock: makes or wakes a thread for each chat ready,
    // as the bounds allow.
    void startThreads();
    // async(), or asyncUnlessBusy() when `unlessBusy`, or check() when also
    // `evenHeld`; without a chat, only looks for reads stuck.
    bool ask(const SessionKey* key, Read read, bool unlessBusy, bool evenHeld = false);
    static void serve(const std::shared_ptr<State>& state);
    // Whether a thread may begin another read: fewer than kThreads that are
    // not stuck run. Under the state's lock.
    static bool roomToRead(const State& state) { return state.running.size() - state.stuck.size() < kThreads; }

    const std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;  // under the state's lock
};

}  // namespace quillaro
