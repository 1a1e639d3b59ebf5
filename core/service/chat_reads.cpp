#include "core/service/chat_reads.h"

#include <pthread.h>

namespace quillaro {

ChatReads::ChatReads(std::string threadName) : threadName_(std::move(threadName)) {}

ChatReads::~ChatReads() { stop(); }

void ChatReads::async(const SessionKey& key, Read read) {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    const uint64_t number = ++asked_;
    unfinished_.insert(number);
    const auto [chat, isNew] = chats_.try_emplace(key);
    chat->second.push_back({number, std::move(read)});
    // Already ready, or its read running takes the next once it is done.
    if (!isNew) return;
    ready_.push_back(key);
    // A thread woken but not yet running still counts as idle here: one is
    // made for each ready chat beyond those, up to the bound.
    if (ready_.size() > idle_ && threads_.size() < kThreads) {
        ++live_;
        threads_.emplace_back([this] { serve(); });
    } else {
        wake_.notify_one();
    }
}

void ChatReads::waitForQueued() {
    std::unique_lock lock(mutex_);
    const uint64_t last = asked_;
    finished_.wait(lock, [&] { return unfinished_.empty() || *unfinished_.begin() > last; });
}

void ChatReads::stop() {
    // Dropped reads are let go outside the lock: one may hold what signals a waiter.
    std::vector<Read> dropped;
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [key, waiting] : chats_) {
            for (Waiting& asked : waiting) {
                unfinished_.erase(asked.number);
                dropped.push_back(std::move(asked.read));
            }
            waiting.clear();
        }
        ready_.clear();
        threads.swap(threads_);
        wake_.notify_all();
        finished_.notify_all();
    }
    dropped.clear();
    for (std::thread& thread : threads) thread.join();
    // Another stop() may have taken the threads: wait, as it does, for them to end.
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return live_ == 0; });
}

void ChatReads::serve() {
    pthread_setname_np(pthread_self(), threadName_.substr(0, 15).c_str());
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (ready_.empty()) {
            ++idle_;
            wake_.wait(lock);
            --idle_;
            continue;
        }
        const SessionKey key = std::move(ready_.front());
        ready_.pop_front();
        std::deque<Waiting>& waiting = chats_.at(key);
        Waiting next = std::move(waiting.front());
        waiting.pop_front();
        lock.unlock();
        next.read();
        next.read = nullptr;  // what it holds may signal a waiter: let go unlocked
        lock.lock();
        unfinished_.erase(next.number);
        finished_.notify_all();
        // Its next read goes behind the chats already waiting.
        if (auto chat = chats_.find(key); chat->second.empty()) chats_.erase(chat);
        else if (!stopping_) ready_.push_back(key);
    }
    --live_;
    finished_.notify_all();
}

}  // namespace quillaro
