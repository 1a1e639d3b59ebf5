#include "core/service/chat_reads.h"

#include <pthread.h>

#include <chrono>

namespace quillaro {

ChatReads::ChatReads(std::string threadName) : state_(std::make_shared<State>(std::move(threadName))) {}

ChatReads::~ChatReads() { stop(); }

void ChatReads::async(const SessionKey& key, Read read) {
    std::lock_guard lock(state_->mutex);
    enqueue(key, std::move(read));
}

bool ChatReads::asyncUnlessBusy(const SessionKey& key, Read read) {
    std::lock_guard lock(state_->mutex);
    if (state_->chats.contains(key)) return false;
    enqueue(key, std::move(read));
    return true;
}

void ChatReads::enqueue(const SessionKey& key, Read read) {
    State& state = *state_;
    if (state.stopping) return;
    const uint64_t number = ++state.asked;
    state.unfinished.insert(number);
    const auto [chat, isNew] = state.chats.try_emplace(key);
    chat->second.push_back({number, std::move(read)});
    // Already ready, or its read running takes the next once it is done.
    if (!isNew) return;
    state.ready.push_back(key);
    // A thread woken but not yet running still counts as idle here: one is
    // made for each ready chat beyond those, up to the bound.
    if (state.ready.size() > state.idle && threads_.size() < kThreads) {
        ++state.live;
        threads_.emplace_back([state = state_] { serve(state); });
    } else {
        state.wake.notify_one();
    }
}

void ChatReads::waitForQueued() {
    State& state = *state_;
    std::unique_lock lock(state.mutex);
    const uint64_t last = state.asked;
    state.finished.wait(lock, [&] { return state.unfinished.empty() || *state.unfinished.begin() > last; });
}

void ChatReads::stop() {
    State& state = *state_;
    // Dropped reads are let go outside the lock: one may hold what signals a waiter.
    std::vector<Read> dropped;
    std::vector<std::thread> threads;
    bool ended = false;
    {
        std::unique_lock lock(state.mutex);
        if (state.stopped) return;
        state.stopping = true;
        for (auto& [key, waiting] : state.chats) {
            for (Waiting& asked : waiting) {
                state.unfinished.erase(asked.number);
                dropped.push_back(std::move(asked.read));
            }
            waiting.clear();
        }
        state.ready.clear();
        threads.swap(threads_);
        state.wake.notify_all();
        state.finished.notify_all();
        lock.unlock();
        dropped.clear();
        lock.lock();
        // Another stop() may have taken the threads: this one waits as it does.
        ended = state.finished.wait_for(lock, std::chrono::duration<double>(kStopWait),
                                        [&] { return state.live == 0; });
    }
    // What a read still stuck finds once it returns.
    state.owner.closeAndWait();
    {
        std::lock_guard lock(state.mutex);
        state.stopped = true;
    }
    for (std::thread& thread : threads) {
        if (ended) thread.join();
        else thread.detach();  // it holds the state, and ends once its read returns
    }
}

void ChatReads::serve(const std::shared_ptr<State>& shared) {
    State& state = *shared;
    pthread_setname_np(pthread_self(), state.threadName.substr(0, 15).c_str());
    std::unique_lock lock(state.mutex);
    while (!state.stopping) {
        if (state.ready.empty()) {
            ++state.idle;
            state.wake.wait(lock);
            --state.idle;
            continue;
        }
        const SessionKey key = std::move(state.ready.front());
        state.ready.pop_front();
        std::deque<Waiting>& waiting = state.chats.at(key);
        Waiting next = std::move(waiting.front());
        waiting.pop_front();
        lock.unlock();
        next.read(state.owner);
        next.read = nullptr;  // what it holds may signal a waiter: let go unlocked
        lock.lock();
        state.unfinished.erase(next.number);
        state.finished.notify_all();
        // Its next read goes behind the chats already waiting.
        if (auto chat = state.chats.find(key); chat->second.empty()) state.chats.erase(chat);
        else if (!state.stopping) state.ready.push_back(key);
    }
    --state.live;
    state.finished.notify_all();
}

}  // namespace quillaro
