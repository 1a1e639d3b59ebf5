/*
 * Queues step reads chat by chat and hands a finished turn's answer to the store. follow parks the
 * event in waiting_ and schedules read, which takes it out as it begins; events that come before
 * then are merged into the parked one. readNow runs the same sync on the caller's thread and
 * leaves the queue alone. One mutex guards both maps.
 */
#include "core/service/step_follower.h"

namespace quillaro {

StepFollower::StepFollower(SessionStore& store, const Clock& clock, ChatReads& reads,
                           AntigravitySync::StepSource source)
    : store_(store), clock_(clock), reads_(reads), source_(std::move(source)) {
    // Shared with the reads, which a stop may leave stuck in it.
    if (!source_)
        source_ = [reader = std::make_shared<AntigravityStepReader>()](const std::string& path,
                                                                       std::optional<int64_t> after) {
            return reader->steps(path, after);
        };
}

AntigravitySync::StepSource StepFollower::source(CallGate& owner) const {
    auto pass = owner.enter();
    return pass ? source_ : nullptr;
}

void StepFollower::follow(const AgentEvent& event, std::optional<TurnEnd> end) {
    const SessionKey key{event.agent, event.sessionId};
    {
        std::lock_guard lock(mutex_);
        auto [entry, isNew] = waiting_.try_emplace(key, Asked{event, end});
        if (!isNew) {
            // The later call's paths win; a turn's end is kept until read.
            entry->second.event = event;
            if (end) entry->second.end = end;
            return;
        }
    }
    reads_.async(key, [this, key](CallGate& owner) { read(key, owner); });
}

std::optional<std::string> StepFollower::readNow(const AgentEvent& event, bool atEndOfTurn, CallGate& owner) {
    return AntigravitySync::sync(source(owner), store_, clock_, event, atEndOfTurn, owner);
}

// The gate is entered around the work before and after the sync, with no pass held here while the
// sync runs; a refused entry ends the read.
void StepFollower::read(const SessionKey& key, CallGate& owner) {
    Asked asked;
    {
        auto pass = owner.enter();
        if (!pass) return;
        std::lock_guard lock(mutex_);
        auto entry = waiting_.find(key);
        if (entry == waiting_.end()) return;
        asked = std::move(entry->second);
        // Taken out before the sync, so an event that arrives while it runs schedules a read of
        // its own instead of joining one that may be past its steps.
        waiting_.erase(entry);
    }
    // A finished turn takes its trailing answer; otherwise it may still grow.
    auto answer = AntigravitySync::sync(source(owner), store_, clock_, asked.event, asked.end.has_value(), owner);
    // Leaves a kept late answer where it is, for the next read that does carry a turn's end.
    if (!asked.end) return;
    auto pass = owner.enter();
    if (!pass) return;
    std::optional<std::string> late;
    {
        std::lock_guard lock(mutex_);
        if (auto kept = lateAnswers_.find(key); kept != lateAnswers_.end()) {
            late = std::move(kept->second);
            lateAnswers_.erase(kept);
        }
    }
    // The late answer has left the map even when this read found its own, so it cannot turn up on
    // a later turn.
    if (!answer) answer = std::move(late);
    if (answer) store_.setTurnAnswer(key, asked.end->finishedAt, asked.end->shown, *answer);
}

void StepFollower::keepLateAnswer(const SessionKey& key, std::string answer) {
    std::lock_guard lock(mutex_);
    lateAnswers_[key] = std::move(answer);
}

}  // namespace quillaro
