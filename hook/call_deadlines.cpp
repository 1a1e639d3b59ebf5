#include "hook/call_deadlines.h"

#include "hook/held_wait.h"

namespace quillaro {
namespace {

// A connect is retried only while the service's listen queue is full: it
// runs, but a burst of calls is ahead of this one.
constexpr double kConnect = 1.0;
// The agent is leaving: it must not wait on us.
constexpr CallDeadlines kFireAndForget{.connect = 0.5, .answer = 1.0};
// Answered at once by a running service, even under a burst of calls.
constexpr double kAnsweredAtOnce = 2.0;

}  // namespace

CallDeadlines callDeadlines(const AgentAdapter& adapter, std::string_view event, const QuillaroPaths& paths) {
    if (adapter.isFireAndForget(event)) return kFireAndForget;
    if (!adapter.mayHold(event)) return {.connect = kConnect, .answer = kAnsweredAtOnce};
    return {.connect = kConnect, .answer = heldEventWait(paths)};
}

}  // namespace quillaro
