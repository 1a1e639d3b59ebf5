// SessionContinuer: continues a finished chat, or starts a new one, by
// running the agent's own command-line tool in the background, and checks
// and starts that tool's sign-in. Only Claude Code and Codex have such a
// tool. Runs it starts carry QUILLARO_NO_HOLD=1, so that the hook calls the
// run makes are not held for the user. It keeps no state: every call looks
// the tool up again, and it may be used from several threads at once.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/model/agent_kind.h"

namespace quillaro {

class SessionContinuer {
public:
    struct Outcome {
        // Nothing was started; the text is a sentence for the user.
        struct Unavailable {
            std::string text;
            bool operator==(const Unavailable&) const = default;
        };
        // The tool runs; its end is reported through the caller's callback.
        struct Started { bool operator==(const Started&) const = default; };

        std::variant<Unavailable, Started> value;

        static Outcome unavailable(std::string text) { return {Unavailable{std::move(text)}}; }
        static Outcome started() { return {Started{}}; }

        template <class Case>
        const Case* as() const { return std::get_if<Case>(&value); }
        template <class Case>
        bool is() const { return std::holds_alternative<Case>(value); }

        bool operator==(const Outcome&) const = default;
    };

    // Absent: the run succeeded; else the error for the user.
    using OnExit = std::function<void(std::optional<std::string>)>;

    // How long the sign-in status command may take before it counts as not
    // answerable; the caller's thread waits at most this long.
    static constexpr double defaultStatusTimeout = 10.0;

    // `environment` is where executables are looked up (only "PATH" is used).
    SessionContinuer(std::filesystem::path home, std::map<std::string, std::string> environment,
                     double statusTimeout = defaultStatusTimeout);

    const std::filesystem::path& home() const { return home_; }
    const std::map<std::string, std::string>& environment() const { return environment_; }

    static bool supports(AgentKind agent);
    // The agent's tool is found (never for Cursor and Antigravity).
    bool canContinue(AgentKind agent) const;
    std::optional<std::filesystem::path> executable(AgentKind agent) const;

    // Continues the chat `sessionId`, or starts a new one without it, in the
    // project folder when it exists. Asks isSignedIn first, so it blocks
    // while the status command runs; then returns as soon as the tool starts.
    // `onExit` runs on a background thread.
    Outcome continueChat(AgentKind agent, const std::optional<std::string>& sessionId,
                         const std::optional<std::string>& projectPath, const std::string& text,
                         OnExit onExit) const;

    // Absent when unsupported, not found or not answerable in time.
    std::optional<bool> isSignedIn(AgentKind agent) const;

    // Starts the tool's sign-in; `onExit` gets whether it exited with status 0.
    Outcome signIn(AgentKind agent, std::function<void(bool)> onExit) const;

    // The arguments of a continue or start run. "--" ends the options, so a
    // message that begins with "-" stays the message.
    static std::vector<std::string> arguments(AgentKind agent, const std::optional<std::string>& sessionId,
                                              const std::string& text);
    // Both tools name their chats with UUIDs; anything else never becomes an argument.
    static bool isValidSessionId(AgentKind agent, std::string_view sessionId);

    static std::string notSignedIn(AgentKind agent = AgentKind::claude);
    static std::string stillOpen(AgentKind agent);
    static bool isStillOpenProblem(std::string_view text);
    static bool isSignInProblem(std::string_view text);
    // The error for the user made from a failed run's output.
    static std::string friendly(std::string_view output, AgentKind agent);

private:
    std::vector<std::filesystem::path> pathCandidates(std::string_view name) const;

    std::filesystem::path home_;
    std::map<std::string, std::string> environment_;
    double statusTimeout_;
};

}  // namespace quillaro
