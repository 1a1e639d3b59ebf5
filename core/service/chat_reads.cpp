#include "core/service/chat_reads.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

#include "core/base/clock.h"

namespace quillaro {

ChatReads::ChatReads(std::string threadName, std::function<void(const SessionKey&)> onStuck, BeforeRead beforeEach)
    : state_(std::make_shared<State>(std::move(threadName), std::move(onStuck), std::move(beforeEach))) {}

ChatReads::~ChatReads() { stop(); }

bool ChatReads::async(const SessionKey& key, Read read) { return ask(&key, std::move(read), false); }

bool ChatReads::asyncUnlessBusy(const SessionKey& key, Read read) { return ask(&key, std::move(read), true); }

bool ChatReads::check(const SessionKey& key, Read read) { return ask(&key, std::move(read), true, true); }

void ChatReads::hold(const SessionKey& key) {
    std::lock_guard lock(state_->mutex);
    state_->held.insert(key);
}

void ChatReads::release(const SessionKey& key) {
    std::lock_guard lock(state_->mutex);
    state_->held.erase(key);
}

std::vector<SessionKey> ChatReads::heldChats() const {
    std::lock_guard lock(state_->mutex);
    return {state_->held.begin(), state_->held.end()};
}

void ChatReads::lookForStuck() { (void)ask(nullptr, nullptr, false); }

bool ChatReads::ask(const SessionKey* key, Read read, bool unlessBusy, bool evenHeld) {
    State& state = *state_;
    // Let go outside the lock: a read may hold what signals a waiter.
    std::vector<Read> dropped;
    std::vector<SessionKey> stuck;
    bool asked = false;
    {
        std::lock_guard lock(state.mutex);
        // The callers' calls are the clock that finds reads stuck.
        stuck = takeStuck(dropped);
        if (key && !state.stopping && !state.stuck.contains(*key) && (evenHeld || !state.held.contains(*key)) &&
            !(unlessBusy && state.chats.contains(*key))) {
            enqueue(*key, std::move(read));
            asked = true;
        }
        startThreads();
    }
    letGo(dropped, stuck);
    return asked;
}

void ChatReads::letGo(std::vector<Read>& dropped, const std::vector<SessionKey>& stuck) {
    dropped.clear();
    if (state_->onStuck)
        for (const SessionKey& chat : stuck) state_->onStuck(chat);
}

std::vector<SessionKey> ChatReads::takeStuck(std::vector<Read>& dropped) {
    State& state = *state_;
    std::vector<SessionKey> newlyStuck;
    if (state.running.size() == state.stuck.size()) return newlyStuck;
    const double now = monotonicSeconds();
    for (const auto& [key, running] : state.running) {
        if (now - running.since < kStuckAfter || state.stuck.contains(key)) continue;
        state.stuck.insert(key);
        newlyStuck.push_back(key);
        // Not waited for: it may never end.
        state.unfinished.erase(running.number);
        for (Waiting& waiting : state.chats.at(key)) {
            state.unfinished.erase(waiting.number);
            dropped.push_back(std::move(waiting.read));
        }
        state.chats.at(key).clear();
    }
    if (!newlyStuck.empty()) state.finished.notify_all();
    return newlyStuck;
}

void ChatReads::enqueue(const SessionKey& key, Read read) {
    State& state = *state_;
    const uint64_t number = ++state.asked;
    state.unfinished.insert(number);
    const auto [chat, isNew] = state.chats.try_emplace(key);
    chat->second.push_back({number, std::move(read)});
    // Already ready, or its read running takes the next once it is done.
    if (isNew) state.ready.push_back(key);
}

void ChatReads::startThreads() {
    State& state = *state_;
    if (state.stopping || state.ready.empty() || !roomToRead(state)) return;
    // A thread woken but not yet running still counts as idle here: one is
    // made for each ready chat beyond those, as long as the reads not stuck
    // leave room, up to the bound.
    const size_t room = kThreads - (state.running.size() - state.stuck.size());
    const size_t wanted = std::min(state.ready.size(), room);
    const size_t bound = kThreads + std::min(state.stuck.size(), kStuckThreads);
    for (size_t made = 0; wanted > state.idle + made && threads_.size() < bound; ++made) {
        ++state.live;
        threads_.emplace_back([state = state_] { serve(state); });
    }
    if (state.idle) state.wake.notify_all();
}

void ChatReads::waitForQueued() {
    State& state = *state_;
    std::vector<Read> dropped;
    std::vector<SessionKey> stuck;
    {
        std::unique_lock lock(state.mutex);
        const uint64_t last = state.asked;
        // Looking again and again for reads that stuck meanwhile.
        while (!state.unfinished.empty() && *state.unfinished.begin() <= last) {
            state.finished.wait_for(lock, std::chrono::duration<double>(kStuckAfter / 4));
            for (SessionKey& chat : takeStuck(dropped)) stuck.push_back(std::move(chat));
            startThreads();
        }
    }
    letGo(dropped, stuck);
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
        if (state.ready.empty() || !roomToRead(state)) {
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
        state.running[key] = {next.number, monotonicSeconds()};
        lock.unlock();
        if (state.beforeEach) state.beforeEach(key, state.owner);
        next.read(state.owner);
        next.read = nullptr;  // what it holds may signal a waiter: let go unlocked
        lock.lock();
        state.running.erase(key);
        // A stuck read that returned: the chat is read again from now on.
        state.stuck.erase(key);
        state.unfinished.erase(next.number);
        state.finished.notify_all();
        // Its next read goes behind the chats already waiting.
        if (auto chat = state.chats.find(key); chat->second.empty()) state.chats.erase(chat);
        else if (!state.stopping) state.ready.push_back(key);
        // Room for another thread's read.
        if (state.idle) state.wake.notify_one();
    }
    --state.live;
    state.finished.notify_all();
}

}  // namespace quillaro
