/*
 * Decides by agent whether a run is internal: Codex by its folder or prompt opening, Cursor by its
 * session id, the others never. A stored chat is turned into an event and put through the same
 * rules.
 */
#include "core/service/background_work.h"

#include <array>
#include <string_view>

#include "core/base/text.h"

namespace quillaro {
namespace {

// How Codex's own background prompts begin.
constexpr std::array<std::string_view, 3> kCodexInternalPromptOpenings{
    "# Overview\n\nGenerate 0 to 3",
    "## Memory Writing Agent",
    "Consolidate the supplied rollout summaries",
};

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool isCodexInternal(const AgentEvent& event, const std::string& home) {
    // With home "/home/u", both "/home/u/.codex/x" and "/home/u/.codex" match, the latter because
    // it is exactly 7 characters longer than the home; "/home/u/.codex2" is 8 longer and doesn't.
    if (event.projectPath) {
        const std::string& folder = *event.projectPath;
        if (folder == "/") return true;
        if (startsWith(folder, home + "/.codex/")) return true;
        // The Codex folder itself: the home, "/.codex" and nothing more.
        if (startsWith(folder, home + "/.codex") && graphemeCount(folder) == graphemeCount(home) + 7) return true;
    }
    if (event.kind == EventKind::userPrompt && event.detail) {
        for (auto opening : kCodexInternalPromptOpenings)
            if (startsWith(*event.detail, opening)) return true;
    }
    return false;
}

}  // namespace

bool BackgroundWork::isInternal(const AgentEvent& event, const std::string& home) {
    switch (event.agent) {
        case AgentKind::codex: return isCodexInternal(event, home);
        case AgentKind::cursor: return startsWith(event.sessionId, "draft-");
        case AgentKind::claude:
        case AgentKind::antigravity: return false;
    }
    return false;
}

bool BackgroundWork::isInternal(const Session& chat, const std::string& home) {
    AgentEvent event;
    event.agent = chat.agent();
    event.sessionId = chat.key.id;
    event.projectPath = chat.projectPath;
    // Any kind but userPrompt keeps the prompt rule out, as a stored chat supplies no prompt text
    // here.
    event.kind = EventKind::working;
    return isInternal(event, home);
}

}  // namespace quillaro
