// Antigravity's hooks carry neither the user's prompts nor the agent's
// answers; its step records do. Each Antigravity hook call brings its chat
// up to date from them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/model/session_store.h"
#include "core/records/antigravity_steps.h"
#include "core/service/call_gate.h"

namespace quillaro::AntigravitySync {

// Where the steps come from: a step file's path and the chat's step mark give
// the steps after the mark (AntigravityStepReader::steps).
using StepSource = std::function<std::vector<AntigravityStep>(const std::string& path, std::optional<int64_t> after)>;

// The longest title (in grapheme clusters) a first prompt gives a chat.
inline constexpr size_t kTitleLimit = 60;

// Copies the user's prompts newer than the chat's step mark into the chat
// (naming an untitled chat after the first one), moves the mark on, and
// returns the agent's last answer among the steps read. Unless the turn has
// ended, a trailing answer that may still grow is left for a later call.
// Steps come from the event's transcript path, else the chat's, through
// `source`. The store and clock are touched only inside `owner`, never
// while the steps are read (ChatReads); nothing comes of a closed gate.
std::optional<std::string> sync(const StepSource& source, SessionStore& store, const Clock& clock,
                                const AgentEvent& event, bool atEndOfTurn, CallGate& owner);

// The first non-empty line of a prompt, cut to kTitleLimit characters and "…".
std::string titleFromPrompt(std::string_view prompt);

}  // namespace quillaro::AntigravitySync
