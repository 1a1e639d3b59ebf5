#include "core/service/step_follower.h"

namespace quillaro {

StepFollower::StepFollower(SessionStore& store, const Clock& clock, ChatReads& reads,
                           AntigravitySync::StepSource source)
    : store_(store), clock_(clock), reads_(reads), source_(std::move(source)) {
    if (!source_)
        source_ = [this](const std::string& path, std::optional<int64_t> after) { return reader_.steps(path, after); };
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
    reads_.async(key, [this, key] { read(key); });
}

std::optional<std::string> StepFollower::readNow(const AgentEvent& event, bool atEndOfTurn) {
    return AntigravitySync::sync(source_, store_, clock_, event, atEndOfTurn);
}

void StepFollower::read(const SessionKey& key) {
    Asked asked;
    {
        std::lock_guard lock(mutex_);
        auto entry = waiting_.find(key);
        if (entry == waiting_.end()) return;
        asked = std::move(entry->second);
        waiting_.erase(entry);
    }
    // A finished turn takes its trailing answer; otherwise it may still grow.
    auto answer = AntigravitySync::sync(source_, store_, clock_, asked.event, asked.end.has_value());
    if (!asked.end) return;
    std::optional<std::string> late;
    {
        std::lock_guard lock(mutex_);
        if (auto kept = lateAnswers_.find(key); kept != lateAnswers_.end()) {
            late = std::move(kept->second);
            lateAnswers_.erase(kept);
        }
    }
    if (!answer) answer = std::move(late);
    if (answer) store_.setTurnAnswer(key, asked.end->finishedAt, asked.end->shown, *answer);
}

void StepFollower::keepLateAnswer(const SessionKey& key, std::string answer) {
    std::lock_guard lock(mutex_);
    lateAnswers_[key] = std::move(answer);
}

}  // namespace quillaro
