/*
 * Turns a launch environment, an executable path, a TERM_PROGRAM value or an agent kind into a
 * desktop-entry id. detect() works only on the environment it is given: it tries desktopId(),
 * which takes the id from the file name without asking the table, and then forTermProgram(). The
 * table lookups scan one constant table from the top and return the first match as a view of
 * static text, so those results need no owner and no lock.
 */
#include "core/service/host_app.h"

#include <array>
#include <cstdlib>

#include "core/base/text.h"

namespace quillaro {
namespace {

// An exclusive bound, counted in graphemes: 127 pass, 128 are refused.
constexpr size_t kMaxIdLength = 128;

// Every application the system can name, in one table: its desktop-entry id,
// the lower-case base names of its executables (for a terminal, the process
// that owns the pseudo-terminal), the TERM_PROGRAM value it sets, and the
// agent whose chats it holds as their editor.
struct Application {
    std::string_view id;
    // Must be lower case, as forExecutable() lowers the name it looks for. With a single name the
    // second slot stays empty.
    std::array<std::string_view, 2> executables;
    std::string_view termProgram;
    std::optional<AgentKind> editorOf;
};

constexpr std::array<Application, 19> kApplications{{
    {"code", {"code"}, "vscode", std::nullopt},
    {"code-insiders", {"code-insiders"}, "", std::nullopt},
    {"codium", {"codium"}, "", std::nullopt},
    {"cursor", {"cursor"}, "", AgentKind::cursor},
    {"antigravity", {"antigravity"}, "", AgentKind::antigravity},
    {"dev.zed.Zed", {"zed", "zed-editor"}, "", std::nullopt},
    {"org.gnome.Terminal", {"gnome-terminal-server"}, "", std::nullopt},
    {"org.gnome.Console", {"kgx"}, "", std::nullopt},
    {"org.gnome.Ptyxis", {"ptyxis-agent", "ptyxis"}, "", std::nullopt},
    {"org.kde.konsole", {"konsole"}, "", std::nullopt},
    {"xfce4-terminal", {"xfce4-terminal"}, "", std::nullopt},
    {"com.gexperts.Tilix", {"tilix"}, "", std::nullopt},
    {"kitty", {"kitty"}, "kitty", std::nullopt},
    {"Alacritty", {"alacritty"}, "Alacritty", std::nullopt},
    {"org.wezfurlong.wezterm", {"wezterm-gui"}, "WezTerm", std::nullopt},
    {"com.mitchellh.ghostty", {"ghostty"}, "ghostty", std::nullopt},
    {"dev.warp.Warp", {"warp"}, "WarpTerminal", std::nullopt},
    {"hyper", {"hyper"}, "Hyper", std::nullopt},
    {"foot", {"foot", "footclient"}, "", std::nullopt},
}};

std::string_view baseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> HostApp::desktopId(std::string_view desktopFile) {
    constexpr std::string_view suffix = ".desktop";
    std::string_view name = baseName(desktopFile);
    if (!name.ends_with(suffix)) return std::nullopt;
    name.remove_suffix(suffix.size());
    // A bare ".desktop" is empty once its suffix is gone, and is refused here.
    if (name.empty() || !isValidUTF8(name) || graphemeCount(name) >= kMaxIdLength) return std::nullopt;
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return std::nullopt;
    return std::string(name);
}

std::optional<std::string> HostApp::detect(const Environment& environment) {
    // A refused id does not end the search: "My App.desktop" holds a space, so TERM_PROGRAM
    // "WezTerm" is asked next and gives "org.wezfurlong.wezterm".
    if (auto launched = environment.find("GIO_LAUNCHED_DESKTOP_FILE"); launched != environment.end())
        if (auto id = desktopId(launched->second)) return id;
    if (auto term = environment.find("TERM_PROGRAM"); term != environment.end())
        if (auto id = forTermProgram(term->second)) return std::string(*id);
    return std::nullopt;
}

HostApp::Environment HostApp::currentEnvironment() {
    // Only what detect() reads: the helper runs in the agent's environment,
    // which can be large, on every hook call.
    Environment environment;
    for (const char* name : {"GIO_LAUNCHED_DESKTOP_FILE", "TERM_PROGRAM"})
        if (const char* value = std::getenv(name)) environment.emplace(name, value);
    return environment;
}

std::optional<std::string_view> HostApp::forExecutable(std::string_view executablePath) {
    std::string name = asciiLowercased(baseName(executablePath));
    // A path that ends in "/" has an empty base name, which would equal the empty second slot of
    // "code".
    if (name.empty()) return std::nullopt;
    for (const auto& app : kApplications)
        for (std::string_view executable : app.executables)
            if (executable == name) return app.id;
    return std::nullopt;
}

std::optional<std::string_view> HostApp::executable(std::string_view appId) {
    // Of two names the first is the one to start: "dev.zed.Zed" gives "zed", not "zed-editor".
    for (const auto& app : kApplications)
        if (app.id == appId) return app.executables[0];
    return std::nullopt;
}

std::optional<std::string_view> HostApp::forTermProgram(std::string_view value) {
    // Without this, an empty value would match the first row that has no TERM_PROGRAM,
    // "code-insiders".
    if (value.empty()) return std::nullopt;
    for (const auto& app : kApplications)
        if (app.termProgram == value) return app.id;
    return std::nullopt;
}

std::optional<std::string_view> HostApp::editorId(AgentKind agent) {
    // A row without an agent holds nullopt, which equals no AgentKind, so it is passed over.
    for (const auto& app : kApplications)
        if (app.editorOf == agent) return app.id;
    return std::nullopt;
}

}  // namespace quillaro
