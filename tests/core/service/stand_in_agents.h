// Stand-in `claude` and `codex` programs for tests: shell scripts in a
// temporary PATH folder that record, per kind of call ("status" for the
// sign-in check, "login" for the sign-in, "run" for everything else), their
// arguments, working folder and QUILLARO_NO_HOLD, then print the output and
// exit with the status a test chose.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/agent_kind.h"
#include "core/service/session_continuer.h"
#include "support/temp_dir.h"

namespace quillaro::testing {

class StandInAgents {
public:
    struct Call {
        std::vector<std::string> arguments;
        std::string workingFolder;
        std::string noHold;  // "unset" when the variable was not set
    };

    StandInAgents();

    const std::filesystem::path& bin() const { return bin_; }
    const std::filesystem::path& home() const { return home_; }
    // A continuer that finds the stand-ins through its PATH only.
    SessionContinuer continuer(double statusTimeout = SessionContinuer::defaultStatusTimeout) const;

    // Puts the program in the PATH folder.
    void install(AgentKind agent);
    // Both tools, each signed in.
    void installSignedIn();
    // What one kind of call prints and how it exits; `seconds` it waits first.
    void respond(AgentKind agent, const std::string& kind, const std::string& out, const std::string& err = "",
                 int exitStatus = 0, double seconds = 0);
    // The last call of that kind, absent when there was none.
    std::optional<Call> lastCall(AgentKind agent, const std::string& kind) const;

private:
    std::filesystem::path file(AgentKind agent, const std::string& kind, const std::string& suffix) const;

    TempDir dir_;
    std::filesystem::path bin_;
    std::filesystem::path home_;
};

inline std::string standInQuoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline StandInAgents::StandInAgents() : dir_("qv-agents"), bin_(dir_ / "bin"), home_(dir_ / "home") {
    std::filesystem::create_directories(bin_);
    std::filesystem::create_directories(home_);
}

inline SessionContinuer StandInAgents::continuer(double statusTimeout) const {
    return SessionContinuer(home_, {{"PATH", bin_.string()}}, statusTimeout);
}

inline void StandInAgents::install(AgentKind agent) {
    const std::string name(cliName(agent));
    std::ostringstream script;
    script << "#!/bin/sh\n"
           << "d=" << standInQuoted(dir_.path() / "calls") << "\n"
           << "case \"$*\" in\n"
           << "  'auth status'|'login status') k=status ;;\n"
           << "  'auth login'|'login') k=login ;;\n"
           << "  *) k=run ;;\n"
           << "esac\n"
           << "f=\"$d/" << name << "-$k\"\n"
           // Each record appears whole (a test waits for it to appear), the env one last.
           << "printf '%s\\0' \"$@\" > \"$f.args.part\" && /bin/mv \"$f.args.part\" \"$f.args\"\n"
           << "printf '%s\\n%s\\n' \"$PWD\" \"${QUILLARO_NO_HOLD-unset}\" > \"$f.env.part\" && /bin/mv \"$f.env.part\" \"$f.env\"\n"
           << "[ -f \"$f.wait\" ] && sleep \"$(cat \"$f.wait\")\"\n"
           << "[ -f \"$f.out\" ] && cat \"$f.out\"\n"
           << "[ -f \"$f.err\" ] && cat \"$f.err\" >&2\n"
           << "exit \"$(cat \"$f.exit\" 2>/dev/null || echo 0)\"\n";
    std::filesystem::create_directories(dir_ / "calls");
    writeTextFile(bin_ / name, script.str());
    std::filesystem::permissions(bin_ / name, std::filesystem::perms::owner_all);
}

inline void StandInAgents::installSignedIn() {
    install(AgentKind::claude);
    install(AgentKind::codex);
    respond(AgentKind::claude, "status", R"({"loggedIn": true})");
    respond(AgentKind::codex, "status", "Logged in using ChatGPT\n");
}

inline std::filesystem::path StandInAgents::file(AgentKind agent, const std::string& kind, const std::string& suffix) const {
    return dir_.path() / "calls" / (std::string(cliName(agent)) + "-" + kind + "." + suffix);
}

inline void StandInAgents::respond(AgentKind agent, const std::string& kind, const std::string& out, const std::string& err,
                                   int exitStatus, double seconds) {
    writeTextFile(file(agent, kind, "out"), out);
    writeTextFile(file(agent, kind, "err"), err);
    writeTextFile(file(agent, kind, "exit"), std::to_string(exitStatus));
    if (seconds > 0) writeTextFile(file(agent, kind, "wait"), std::to_string(seconds));
}

inline std::optional<StandInAgents::Call> StandInAgents::lastCall(AgentKind agent, const std::string& kind) const {
    if (!std::filesystem::exists(file(agent, kind, "env"))) return std::nullopt;
    Call call;
    std::string args = readTextFile(file(agent, kind, "args"));
    for (size_t start = 0; start < args.size();) {
        size_t end = args.find('\0', start);
        call.arguments.push_back(args.substr(start, end - start));
        start = end + 1;
    }
    std::istringstream env(readTextFile(file(agent, kind, "env")));
    std::getline(env, call.workingFolder);
    std::getline(env, call.noHold);
    return call;
}

}  // namespace quillaro::testing
