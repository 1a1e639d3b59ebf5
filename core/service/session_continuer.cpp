/*
 * Sends a message to a Claude or Codex chat, or starts a new one, by running the agent's own
 * command-line program as a child process. continueChat checks in order that the agent is
 * supported, the id is valid, a program is found and the sign-in isn't known to be missing, and
 * only then starts the run. Problems found before the start come back in the returned Outcome; how
 * the run ended arrives later through the exit callback. The program is looked up afresh for each
 * call, so one installed meanwhile is found. Failures become sentences for the user, and two of
 * those are recognised again later by their wording.
 */
#include "core/service/session_continuer.h"

#include <algorithm>
#include <cctype>

#include "core/base/child_process.h"
#include "core/base/file_io.h"
#include "core/base/text.h"
#include "core/json/json_value.h"
#include "core/model/uuid.h"

namespace quillaro {
namespace {

namespace fs = std::filesystem;

std::string agentName(AgentKind agent) { return std::string(displayName(agent)); }

// Orders names as people read version numbers: runs of digits compare by
// value, so "2.10" comes after "2.9".
bool numericLess(std::string_view a, std::string_view b) {
    // Walks both names together, i in a and j in b; the two can drift apart, as equal values may
    // have different numbers of leading zeros.
    size_t i = 0, j = 0;
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t endA = i, endB = j;
            while (endA < a.size() && isDigit(a[endA])) ++endA;
            while (endB < b.size() && isDigit(b[endB])) ++endB;
            std::string_view runA = a.substr(i, endA - i), runB = b.substr(j, endB - j);
            // Drops leading zeros so that length can stand for size. A run of zeros only gives
            // npos, which min turns into the whole run, leaving it empty and so smaller than any
            // other value.
            runA.remove_prefix(std::min(runA.find_first_not_of('0'), runA.size()));
            runB.remove_prefix(std::min(runB.find_first_not_of('0'), runB.size()));
            // Without leading zeros the longer run is the larger number, so nothing is converted
            // and no length of digits can overflow. For "2.10" and "2.9" the runs "10" and "9"
            // have sizes 2 and 1, so "2.10" is not less.
            if (runA.size() != runB.size()) return runA.size() < runB.size();
            if (runA != runB) return runA < runB;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // At least one name is used up here, so the one with nothing left comes first: "2.1" against
    // "2.1.3" compares 0 with 2. Names such as "1.07" and "1.7" leave nothing on either side and
    // count as equal.
    return a.size() - i < b.size() - j;
}

// The entries of a folder; an unreadable folder has none.
std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    // The error_code forms keep a missing folder from throwing. An error partway ends the loop and
    // keeps the entries read so far. The order is unspecified, so callers must sort.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        found.push_back(it->path());
    return found;
}

// Claude Code's own installer keeps each version as one executable in a
// versions folder: the newest one that can run.
std::optional<fs::path> newestInstalledClaude(const fs::path& home) {
    auto versions = entries(home / ".local/share/claude/versions");
    // The arguments are swapped to sort newest first, so the loop below can return the first
    // version that is executable and pass over one that isn't.
    std::sort(versions.begin(), versions.end(), [](const fs::path& a, const fs::path& b) {
        return numericLess(b.filename().string(), a.filename().string());
    });
    for (const auto& version : versions)
        if (isExecutableFile(version)) return version;
    return std::nullopt;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

SessionContinuer::SessionContinuer(fs::path home, std::map<std::string, std::string> environment,
                                   double statusTimeout)
    : home_(std::move(home)), environment_(std::move(environment)), statusTimeout_(statusTimeout) {}

bool SessionContinuer::supports(AgentKind agent) { return agent == AgentKind::claude || agent == AgentKind::codex; }

bool SessionContinuer::canContinue(AgentKind agent) const { return executable(agent).has_value(); }

// Lists where the program might be, in order of preference: the folders of PATH first, then fixed
// install folders that serve when PATH is missing or short. Nothing is checked for existence here.
// A PATH of "/a:bin:/b" gives /a and /b; empty entries are skipped along with relative ones.
std::vector<fs::path> SessionContinuer::pathCandidates(std::string_view name) const {
    std::vector<fs::path> candidates;
    auto path = environment_.find("PATH");
    std::string_view entriesText = path == environment_.end() ? std::string_view() : path->second;
    while (!entriesText.empty()) {
        size_t colon = entriesText.find(':');
        // With no colon left, the npos count takes the whole rest as the last entry, and the loop
        // then breaks.
        std::string_view entry = entriesText.substr(0, colon);
        // A relative entry would make the working folder choose the program.
        if (entry.starts_with('/')) candidates.push_back(fs::path(entry) / name);
        if (colon == std::string_view::npos) break;
        entriesText.remove_prefix(colon + 1);
    }
    candidates.push_back(fs::path("/home/linuxbrew/.linuxbrew/bin") / name);
    candidates.push_back(fs::path("/usr/local/bin") / name);
    candidates.push_back(home_ / ".local/bin" / name);
    candidates.push_back(home_ / ".npm-global/bin" / name);
    return candidates;
}

// The first candidate that can be executed wins. For Claude the versions folder is tried only
// after every fixed path has failed.
std::optional<fs::path> SessionContinuer::executable(AgentKind agent) const {
    if (!supports(agent)) return std::nullopt;
    auto candidates = pathCandidates(cliName(agent));
    if (agent == AgentKind::claude) candidates.push_back(home_ / ".claude/local/claude");
    for (const auto& candidate : candidates)
        if (isExecutableFile(candidate)) return candidate;
    if (agent == AgentKind::claude) return newestInstalledClaude(home_);
    return std::nullopt;
}

// Builds the command line, for example `exec resume --skip-git-repo-check <id> -- <text>` for
// Codex and `-p --resume <id> -- <text>` for Claude. Without an id the resume word is left out
// too, which starts a new chat. Any agent but Codex gets Claude's form, so callers check
// supports() first.
std::vector<std::string> SessionContinuer::arguments(AgentKind agent, const std::optional<std::string>& sessionId,
                                                     const std::string& text) {
    std::vector<std::string> args;
    if (agent == AgentKind::codex) {
        args = {"exec"};
        if (sessionId) args.push_back("resume");
        args.push_back("--skip-git-repo-check");
    } else {
        args = {"-p"};
        if (sessionId) args.push_back("--resume");
    }
    if (sessionId) args.push_back(*sessionId);
    // Ends the options, so a message that begins with a dash is still read as text.
    args.push_back("--");
    args.push_back(text);
    return args;
}

// The id lands before the `--` in arguments(), where a value starting with a dash could be read as
// an option, so only a UUID is accepted.
bool SessionContinuer::isValidSessionId(AgentKind agent, std::string_view sessionId) {
    return supports(agent) && UUID::parse(sessionId).has_value();
}

SessionContinuer::Outcome SessionContinuer::continueChat(AgentKind agent, const std::optional<std::string>& sessionId,
                                                         const std::optional<std::string>& projectPath,
                                                         const std::string& text, OnExit onExit) const {
    const std::string name = agentName(agent);
    if (!supports(agent))
        return Outcome::unavailable("Continuing or starting a " + name + " chat from here isn't supported yet.");
    if (sessionId && !isValidSessionId(agent, *sessionId))
        return Outcome::unavailable("This chat's id isn't one " + name + " uses, so Quillaro can't continue it.");
    auto tool = executable(agent);
    // Without a chat of its own to resume, the run starts a new one.
    if (!tool)
        return Outcome::unavailable("Couldn't find " + name + " on this computer to " +
                                    (sessionId ? "continue the chat." : "start the chat."));
    // Only a definite no stops the run. An unknown state (nullopt) goes on, and a missing sign-in
    // then shows in the run's output. This check blocks the caller for up to the status time-out.
    if (isSignedIn(agent) == false) return Outcome::unavailable(notSignedIn(agent));

    ChildProcessSpec spec;
    spec.executable = *tool;
    spec.arguments = arguments(agent, sessionId, text);
    std::error_code error;
    // The error_code form doesn't throw. A project folder that has gone leaves the working
    // directory unset instead of failing the run.
    if (projectPath && !projectPath->empty() && fs::is_directory(*projectPath, error))
        spec.workingDirectory = *projectPath;
    spec.environment = environmentWith("QUILLARO_NO_HOLD", "1");
    spec.output = ChildProcessSpec::Output::separate;
    // The callback captures no `this`, so it doesn't depend on this object outliving the child.
    auto started = startChild(spec, [agent, onExit = std::move(onExit)](ChildExit exit) {
        std::string output = repairUTF8(exit.standardError + exit.standardOutput);
        // A run can exit with success and still print that it isn't logged in, so the output is
        // checked too. onExit gets nullopt for success, otherwise the sentence to show.
        if (exit.succeeded() && !contains(output, "Not logged in")) onExit(std::nullopt);
        else onExit(friendly(output, agent));
    });
    if (!started) return Outcome::unavailable("Couldn't start " + name + ": " + started.error().message);
    return Outcome::started();
}

// Has three answers: true, false, and nullopt when the program is missing, fails to run, times out
// or, for Claude, prints something without a readable `loggedIn` value. Claude's exit status isn't
// consulted, only its JSON.
std::optional<bool> SessionContinuer::isSignedIn(AgentKind agent) const {
    auto tool = executable(agent);
    if (!tool) return std::nullopt;
    ChildProcessSpec spec;
    spec.executable = *tool;
    spec.arguments = agent == AgentKind::claude ? std::vector<std::string>{"auth", "status"}
                                                : std::vector<std::string>{"login", "status"};
    spec.output = ChildProcessSpec::Output::merged;
    auto exit = runChild(spec, statusTimeout_);
    if (!exit || exit->timedOut) return std::nullopt;
    if (agent == AgentKind::claude) {
        auto status = JSONValue::parseData(exit->standardOutput);
        if (!status) return std::nullopt;
        const JSONValue* loggedIn = status->get("loggedIn");
        return loggedIn ? loggedIn->boolValue() : std::nullopt;
    }
    if (exit->exitStatus != 0) return false;
    return contains(asciiLowercased(repairUTF8(exit->standardOutput)), "logged in");
}

// Returns once the sign-in has started; onExit later tells whether the program exited with
// success. The sign-in state itself isn't asked for again here.
SessionContinuer::Outcome SessionContinuer::signIn(AgentKind agent, std::function<void(bool)> onExit) const {
    const std::string name = agentName(agent);
    if (!supports(agent)) return Outcome::unavailable("Signing in from here isn't supported for " + name + ".");
    auto tool = executable(agent);
    if (!tool) return Outcome::unavailable("Couldn't find " + name + " on this computer.");
    ChildProcessSpec spec;
    spec.executable = *tool;
    spec.arguments = agent == AgentKind::claude ? std::vector<std::string>{"auth", "login"}
                                                : std::vector<std::string>{"login"};
    spec.output = ChildProcessSpec::Output::discard;
    auto started = startChild(spec, [onExit = std::move(onExit)](ChildExit exit) { onExit(exit.succeeded()); });
    if (!started) return Outcome::unavailable("Couldn't start the sign-in: " + started.error().message);
    return Outcome::started();
}

// isSignInProblem finds these sentences by "isn't signed in for Quillaro", so both must keep that
// wording.
std::string SessionContinuer::notSignedIn(AgentKind agent) {
    if (agent == AgentKind::codex)
        return "Codex isn't signed in for Quillaro yet. Choose \"Sign in to Codex\" and finish in your browser. It's one time.";
    return "Claude isn't signed in for Quillaro yet. Choose \"Sign in to Claude\" and finish in your browser. It's one time.";
}

// isStillOpenProblem looks for "is still open in" within this sentence; change the two together.
std::string SessionContinuer::stillOpen(AgentKind agent) {
    const std::string name = agentName(agent);
    return "This chat is still open in " + name + ", which is holding it, so Quillaro can't add to it. "
           "To reconnect, send one message in " + name + ". When it finishes, you can reply here again.";
}

bool SessionContinuer::isStillOpenProblem(std::string_view text) { return contains(text, "is still open in"); }

bool SessionContinuer::isSignInProblem(std::string_view text) { return contains(text, "isn't signed in for Quillaro"); }

// Known causes are tested before the general case, since their sentences tell the user what to do.
// Matching is case-sensitive, hence two spellings of "not logged in". Anything else shows the last
// 300 graphemes of the trimmed output; as continueChat puts standard error first, the end of
// standard output is kept.
std::string SessionContinuer::friendly(std::string_view output, AgentKind agent) {
    for (std::string_view signal : {"Not logged in", "not logged in", "please log in", "run `codex login`"})
        if (contains(output, signal)) return notSignedIn(agent);
    if (contains(output, "already has an active writer")) return stillOpen(agent);
    std::string_view rest = trimmed(output);
    if (rest.empty()) return agentName(agent) + " stopped with an error.";
    return std::string(graphemeSuffix(rest, 300));
}

}  // namespace quillaro
