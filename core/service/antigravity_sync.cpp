/*
 * Brings a chat up to date from its step records in two gated stages. The first copies the
 * transcript path and step mark out of the store; the second applies the steps read after that
 * mark. The read runs between them with no pass held, so a slow file doesn't hold up closing the
 * gate, which is why the gate must be entered again afterwards.
 */
#include "core/service/antigravity_sync.h"

#include "core/base/text.h"
#include "core/service/service_event.h"

namespace quillaro::AntigravitySync {

// Skips leading line breaks: "\n\nFix it\nnow" gives "Fix it". A line of spaces counts as
// non-empty, and a prompt of line breaks alone is kept whole.
std::string titleFromPrompt(std::string_view prompt) {
    std::string_view line = prompt;
    size_t start = 0;
    while (start < prompt.size()) {
        size_t end = prompt.find('\n', start);
        if (end == std::string_view::npos) end = prompt.size();
        if (end > start) {
            line = prompt.substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    if (graphemeCount(line) <= kTitleLimit) return std::string(line);
    return std::string(graphemePrefix(line, kTitleLimit)) + "…";
}

std::optional<std::string> sync(const StepSource& source, SessionStore& store, const Clock& clock,
                                const AgentEvent& event, bool atEndOfTurn, CallGate& owner) {
    const SessionKey key{AgentKind::antigravity, event.sessionId};
    std::optional<std::string> path = event.transcriptPath;
    std::optional<int64_t> mark;
    {
        auto pass = owner.enter();
        if (!pass) return std::nullopt;
        const SharedSession chat = store.chat(key);
        if (!path && chat) path = chat->transcriptPath;
        if (chat) mark = chat->transcriptStep;
    }
    if (!path || !source) return std::nullopt;

    std::vector<AntigravityStep> steps = source(*path, mark);
    auto pass = owner.enter();
    if (!pass) return std::nullopt;
    // Dropped steps also stay beyond the mark: for a prompt, a tool step and an answer, the mark
    // stops at the tool step and the next call reads the answer again.
    if (!atEndOfTurn)
        while (!steps.empty() && !steps.back().isUser && !steps.back().hasToolCalls) steps.pop_back();

    std::optional<std::string> lastAnswer;
    for (const AntigravityStep& step : steps) {
        const bool hasText = step.text && !step.text->empty();
        if (step.isUser && hasText) {
            AgentEvent prompt = serviceEvent(key, EventKind::userPrompt, step.time.value_or(clock.now()), "You", step.text);
            prompt.projectPath = event.projectPath;
            prompt.transcriptPath = path;
            store.apply(prompt);
            auto named = store.chat(key);
            if (!named || !named->title) store.setTitle(titleFromPrompt(*step.text), key);
            // An answer before this prompt belongs to an earlier turn.
            lastAnswer.reset();
        } else if (!step.isUser && !step.hasToolCalls && hasText) {
            lastAnswer = step.text;
        }
    }
    if (!steps.empty()) store.setTranscriptStep(key, steps.back().index);
    return lastAnswer;
}

}  // namespace quillaro::AntigravitySync
