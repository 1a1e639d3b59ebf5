/*
 * Supplies the default gating policy and carries a policy to and from JSON, both ways under the
 * same three keys.
 */
#include "core/hook/gating_policy.h"

namespace quillaro {

const std::vector<std::string>& GatingPolicy::defaultSafePrefixes() {
    static const std::vector<std::string> prefixes{
        "ls", "pwd", "cat", "head", "tail", "wc", "echo", "which", "whoami", "date", "uname",
        "tree", "file", "stat", "du", "df", "git status", "git diff", "git log", "git show",
        "git branch", "git rev-parse", "git remote -v", "git ls-files", "grep", "rg", "fd",
        "node -v", "node --version", "npm -v", "python3 --version", "swift --version", "cargo --version"};
    return prefixes;
}

GatingPolicy GatingPolicy::defaults() {
    GatingPolicy policy;
    // Goes through kAllAgents, so an agent added there starts out gated without a change here.
    for (AgentKind agent : kAllAgents) policy.gateCommands[agent] = true;
    policy.safePrefixes = defaultSafePrefixes();
    return policy;
}

JSONValue toJSON(const GatingPolicy& policy) {
    return JSONObjectBuilder()
        .add("gateCommands", toJSON(policy.gateCommands))
        .add("safePrefixes", policy.safePrefixes)
        .add("paused", policy.paused)
        .build();
}

bool fromJSON(const JSONValue& value, GatingPolicy& policy) {
    // Filled aside and moved over only when all three keys were read: a value that fails leaves
    // the caller's policy as it was, not half replaced.
    GatingPolicy read;
    JSONObjectReader reader(value);
    reader.required("gateCommands", read.gateCommands).required("safePrefixes", read.safePrefixes).required("paused", read.paused);
    if (!reader.ok()) return false;
    policy = std::move(read);
    return true;
}

}  // namespace quillaro
