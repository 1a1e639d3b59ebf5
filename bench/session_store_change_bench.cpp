// One change of a chat in the session store, as a hook call makes it on its
// own thread: the store copies the chat's record, changes the copy and
// stores it. A chat restored from an older store can hold 2,000 timeline
// entries; one the store keeps growing holds 200.
#include <benchmark/benchmark.h>

#include "bench/support/full_history.h"
#include "core/base/clock.h"
#include "core/model/session_store.h"

namespace quillaro {
namespace {

constexpr Date kStart = 1'700'000'000;

Session longChat(int items) {
    Session chat;
    chat.key = {AgentKind::claude, "long"};
    chat.projectPath = "/home/user/src/project";
    chat.status = SessionStatus::working;
    chat.startedAt = kStart - items - 1;
    chat.lastActivityAt = kStart;
    for (int j = 0; j < items; ++j) chat.timeline.push_back(bench::historyItem(0, j, chat.startedAt + j));
    return chat;
}

AgentEvent event(EventKind kind, Date at) {
    AgentEvent e;
    e.agent = AgentKind::claude;
    e.sessionId = "long";
    e.kind = kind;
    e.title = "Running npm test";
    e.toolName = "Bash";
    e.detail = "npm test -- --watch=false";
    e.receivedAt = at;
    return e;
}

// A change that leaves the timeline as it is (a tool starts): the copy of
// the record is all it costs.
void BM_ChangeThatKeepsTheTimeline(benchmark::State& state) {
    ManualClock clock(kStart);
    SessionStore store(clock);
    store.restore({longChat(int(state.range(0)))});
    Date at = kStart;
    for (auto _ : state) benchmark::DoNotOptimize(store.apply(event(EventKind::toolStarted, at += 1)));
}
BENCHMARK(BM_ChangeThatKeepsTheTimeline)->Arg(200)->Arg(2000);

// A change that adds an entry (a tool finished) to a chat at the store's
// limit of 200: the entries are copied once, the oldest left out.
void BM_ChangeThatAddsAnEntry(benchmark::State& state) {
    ManualClock clock(kStart);
    SessionStore store(clock);
    store.restore({longChat(int(SessionStore::timelineLimit))});
    Date at = kStart;
    for (auto _ : state) benchmark::DoNotOptimize(store.apply(event(EventKind::toolFinished, at += 1)));
}
BENCHMARK(BM_ChangeThatAddsAnEntry);

}  // namespace
}  // namespace quillaro
