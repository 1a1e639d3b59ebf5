// The session service's watchers and pollers: what keeps its chats true
// between hooks.
#include "core/service/quillaro_service.h"

namespace quillaro {
namespace {

// How long a waiting step or question must stand before it is noticed.
constexpr double kAntigravityMinWait = 1.5;
constexpr double kCursorMinWait = 1.0;

}  // namespace

void QuillaroService::addWatchers() {
    addTimer(processCheckInterval, [this] { processWatcher_.checkProcesses(); });
    addTimer(turnCheckInterval, [this] { turnWatcher_.checkInterrupted(); });
    addTimer(questionPollInterval, [this] {
        questionPoller_.checkAntigravityApprovals(kAntigravityMinWait);
        questionPoller_.checkCursorQuestions(kCursorMinWait);
    });
}

void QuillaroService::endSession(const SessionKey& key, const std::string& reason) {
    processWatcher_.endSession(key, reason);
}

}  // namespace quillaro
