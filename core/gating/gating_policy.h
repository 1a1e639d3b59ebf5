// GatingPolicy: which permission requests need the user, which may be allowed
// at once because the command only reads, and which are left to the agent's
// own prompt. Part of the user's settings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/gating/agent_environment.h"
#include "core/model/agent_event.h"
#include "core/model/agent_kind.h"

namespace quillaro {

struct GatingPolicy {
    enum class Verdict { ask, allowSilently, passThrough };

    // Per agent, whether the system handles its command permission requests.
    std::map<AgentKind, bool> gateCommands;
    // Command prefixes that count as read-only, in the user's order.
    std::vector<std::string> safePrefixes;
    // Permission requests and held replies go straight through.
    bool paused = false;

    static const std::vector<std::string>& defaultSafePrefixes();
    // Every agent gated, the default prefixes, not paused.
    static GatingPolicy defaults();

    // The verdict for one hook event whose command runs in `workingFolder`
    // with the agent's `environment`, the editor having `workspaceRoots`
    // open; every doubt leads to ask. A read-only command is allowed at once
    // only in a known folder whose files cannot make it run a program: as the
    // user's shell runs it (each alias of its name a read too, no function of
    // it), its program and every one it starts (a pager, a driver, a script's
    // interpreter) is found on the agent's PATH outside the work area, every
    // entry of which is absolute and outside it too; no variable of the
    // environment makes one of them load code, read settings from the work
    // area or write, and none that one of them may read names a path that
    // leads there; git's pager only shows;
    // every git repository there holds only settings known to be harmless,
    // the user's and the system's lead nowhere into the work area, and no
    // attribute (in the work tree or the index) names a driver they define;
    // and no version manager's file points its tool elsewhere.
    Verdict evaluate(const AgentEvent& event, const std::optional<std::string>& workingFolder,
                     const AgentEnvironment& environment, const std::vector<std::string>& workspaceRoots = {}) const;
    // The verdict and, for a read that would be silent but for the
    // project's own environment on the agent's PATH (a ".venv/bin" or
    // "node_modules/.bin" of the work area), or that runs the project's own
    // program from there, why it is asked: the line the permission card
    // shows. The folder is looked at once for both.
    struct Judgement {
        Verdict verdict;
        std::optional<std::string> askedBecause;
    };
    Judgement judge(const AgentEvent& event, const std::optional<std::string>& workingFolder,
                    const AgentEnvironment& environment, const std::vector<std::string>& workspaceRoots = {}) const;
    // Whether a shell command line only reads: short, no shell metacharacters,
    // no history or pattern the shell could turn into more, no option that
    // writes or runs another program, and its words starting with the words
    // of one of safePrefixes, compared as written. A conservative check;
    // doubt means false.
    bool isReadOnly(std::string_view command) const;
    // The words of a read-only command as its program receives them; absent
    // when the command is not read-only.
    std::optional<std::vector<std::string>> readOnlyWords(std::string_view command) const;
    // The name of a read-only command's program ("git" for "/usr/bin/git
    // status"); absent when the command is not read-only.
    std::optional<std::string> readOnlyProgram(std::string_view command) const;

    bool operator==(const GatingPolicy&) const = default;
};

// {"gateCommands": [name, bool, ...], "safePrefixes": [...], "paused": bool};
// all three members required.
JSONValue toJSON(const GatingPolicy& policy);
bool fromJSON(const JSONValue& value, GatingPolicy& policy);

}  // namespace quillaro
