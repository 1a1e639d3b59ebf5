// HostApp: which application hosts an agent (a terminal or an editor).
// Linux has no bundle identifiers: an application is named by its
// desktop-entry id ("code", "cursor", "org.gnome.Terminal"). The one table
// of known applications, which turns a program into such an id, lives here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/agent_kind.h"

namespace quillaro {

struct HostApp {
    using Environment = std::map<std::string, std::string, std::less<>>;

    // The host named by an environment: the desktop entry that launched the
    // process tree (GIO_LAUNCHED_DESKTOP_FILE), else the terminal named by
    // TERM_PROGRAM, else absent.
    static std::optional<std::string> detect(const Environment& environment);

    // The variables of this process's environment that detect() reads.
    static Environment currentEnvironment();

    // The desktop-entry id of a desktop-entry file path or file name
    // ("/usr/share/applications/code.desktop" → "code"); absent when it is
    // not a plausible id.
    static std::optional<std::string> desktopId(std::string_view desktopFile);

    // The desktop-entry id of the application whose executable this is
    // (matched on the base name, without case), or absent.
    static std::optional<std::string_view> forExecutable(std::string_view executablePath);

    // The name of the application's program, to start it with; absent for an
    // id the table does not hold.
    static std::optional<std::string_view> executable(std::string_view appId);

    // The id for a TERM_PROGRAM value (exact, case-sensitive), or absent.
    static std::optional<std::string_view> forTermProgram(std::string_view value);

    // The editor application that runs an agent's chats: Cursor's and
    // Antigravity's; absent for Claude Code and Codex.
    static std::optional<std::string_view> editorId(AgentKind agent);
};

}  // namespace quillaro
