/*
 * Matches permission requests to the tool calls they ask about, chat by chat, and works out from a
 * call's run which waiting request it settles. Entries come in through note and bind, and leave
 * through ended, ran, forget or the size bound. One counter stamps announcements and requests
 * alike, so the two can be compared. Each public method holds the mutex throughout, and the
 * private helpers rely on that.
 */
#include "core/service/started_calls.h"

#include <algorithm>

namespace quillaro {

void StartedCalls::note(const SessionKey& key, const ToolCall& call) {
    if (!call.useId) return;
    std::lock_guard lock(mutex_);
    Calls& calls = chats_[key];
    // A repeated announcement of one id keeps the first entry, with its place in the order and any
    // request bound to it.
    if (std::any_of(calls.begin(), calls.end(), [&](const Started& s) { return s.call.useId == call.useId; })) return;
    calls.push_back({.call = call, .order = ++clock_, .request = std::nullopt, .askedAt = 0});
    keepWithinBound(calls);
}

void StartedCalls::bind(const SessionKey& key, const UUID& request, const ToolCall& call) {
    std::lock_guard lock(mutex_);
    Calls& calls = chats_[key];
    // Incremented before use, so a stamp is at least 1 and never the 0 that marks a call no
    // request asked about.
    const uint64_t now = ++clock_;
    auto announced = std::find_if(calls.begin(), calls.end(), [&](const Started& s) {
        return s.announced() && s.call.isSameCall(call);
    });
    if (announced == calls.end()) {
        calls.push_back({.call = call, .order = now, .request = std::nullopt, .askedAt = 0});
        announced = std::prev(calls.end());
    }
    announced->request = request;
    announced->askedAt = now;
    keepWithinBound(calls);
}

void StartedCalls::ended(const SessionKey& key, const UUID& request, bool denied) {
    std::lock_guard lock(mutex_);
    auto chat = chats_.find(key);
    if (chat == chats_.end()) return;
    Calls& calls = chat->second;
    auto asked = std::find_if(calls.begin(), calls.end(), [&](const Started& s) { return s.request == request; });
    if (asked == calls.end()) return;
    // A call that was not denied stays with askedAt set and no request, the state answered() tests
    // for, until its run is reported.
    if (denied) calls.erase(asked);
    else asked->request.reset();
    if (calls.empty()) chats_.erase(chat);
}

std::optional<UUID> StartedCalls::ran(const SessionKey& key, const ToolCall& call) {
    std::lock_guard lock(mutex_);
    auto chat = chats_.find(key);
    if (chat == chats_.end()) return std::nullopt;
    Calls& calls = chat->second;
    std::optional<UUID> answered;
    auto own = call.useId ? std::find_if(calls.begin(), calls.end(),
                                         [&](const Started& s) { return s.call.useId == call.useId; })
                          : calls.end();
    if (own != calls.end()) {
        if (own->asked()) {
            // Calls of one command are alike: a request bound to the call
            // that ran may have been the other's, free to run, which then
            // takes the request.
            if (auto other = freeToRun(calls, own->call, &*own, own->askedAt, own->order); other != calls.end()) {
                // With A announced at 1, an identical B at 2 and a request bound to A at 3, A's
                // run hands B the request with its stamp 3, and nothing is returned.
                other->request = own->request;
                other->askedAt = own->askedAt;
            } else {
                answered = own->request;
            }
        }
        // Erasing from a deque invalidates its iterators, so this comes after the last use of
        // `own` and `other`.
        calls.erase(own);
    } else if (auto other = freeToRun(calls, call, nullptr, 0, 0); other != calls.end()) {
        // A call never announced ran: an answered one, as far as anyone can tell.
        calls.erase(other);
    } else {
        // Or the one a request never announced asks about.
        auto asked = std::find_if(calls.begin(), calls.end(), [&](const Started& s) {
            return s.asked() && !s.call.useId && s.call.runsTheSame(call);
        });
        if (asked != calls.end()) {
            answered = asked->request;
            calls.erase(asked);
        }
    }
    if (calls.empty()) chats_.erase(chat);
    return answered;
}

void StartedCalls::forget(const SessionKey& key, const SubagentsGoingOn& goingOn) {
    std::lock_guard lock(mutex_);
    auto chat = chats_.find(key);
    if (chat == chats_.end()) return;
    std::erase_if(chat->second, [&](const Started& s) { return !goingOn.includes(s.call.agent); });
    if (chat->second.empty()) chats_.erase(chat);
}

StartedCalls::Calls::iterator StartedCalls::freeToRun(Calls& calls, const ToolCall& call, const Started* except,
                                                      uint64_t before, uint64_t ranAnnounced) {
    // A request cannot ask about a call announced after it.
    return std::find_if(calls.begin(), calls.end(), [&](const Started& s) {
        if (&s == except || !s.call.runsTheSame(call)) return false;
        // Had B been announced at 4, after a request made at 3, it would not qualify. Passing 0
        // for both bounds, as ran does for an unknown call, leaves only answered entries: no order
        // is below 0, and their askedAt is above it.
        return (s.answered() && ranAnnounced < s.askedAt) || (s.announced() && s.order < before);
    });
}

void StartedCalls::keepWithinBound(Calls& calls) {
    while (calls.size() > kKeptPerChat) {
        // Entries with a waiting request are passed over, so the bound gives way rather than lose
        // one. If 64 requests already wait, a call that note has just added is itself the one
        // dropped.
        auto oldest = std::find_if(calls.begin(), calls.end(), [](const Started& s) { return !s.asked(); });
        if (oldest == calls.end()) return;
        calls.erase(oldest);
    }
}

}  // namespace quillaro
