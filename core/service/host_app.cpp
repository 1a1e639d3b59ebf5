#include "core/service/host_app.h"

#include <unistd.h>

#include <array>
#include <utility>

#include "core/base/text.h"

extern char** environ;

namespace quillaro {
namespace {

constexpr size_t kMaxIdLength = 128;

using Row = std::pair<std::string_view, std::string_view>;

// TERM_PROGRAM value → desktop-entry id of the terminal that sets it.
constexpr std::array<Row, 7> kByTermProgram{{
    {"vscode", "code"},
    {"WezTerm", "org.wezfurlong.wezterm"},
    {"ghostty", "com.mitchellh.ghostty"},
    {"WarpTerminal", "dev.warp.Warp"},
    {"Hyper", "hyper"},
    {"kitty", "kitty"},
    {"Alacritty", "Alacritty"},
}};

// Lower-case executable base name → desktop-entry id. Editors first, then
// terminals (for a terminal, the process that owns the pseudo-terminal).
constexpr std::array<Row, 20> kByExecutable{{
    {"code", "code"},
    {"code-insiders", "code-insiders"},
    {"codium", "codium"},
    {"cursor", "cursor"},
    {"antigravity", "antigravity"},
    {"zed", "dev.zed.Zed"},
    {"gnome-terminal-server", "org.gnome.Terminal"},
    {"kgx", "org.gnome.Console"},
    {"ptyxis-agent", "org.gnome.Ptyxis"},
    {"konsole", "org.kde.konsole"},
    {"xfce4-terminal", "xfce4-terminal"},
    {"tilix", "com.gexperts.Tilix"},
    {"terminator", "terminator"},
    {"kitty", "kitty"},
    {"alacritty", "Alacritty"},
    {"wezterm-gui", "org.wezfurlong.wezterm"},
    {"ghostty", "com.mitchellh.ghostty"},
    {"warp", "dev.warp.Warp"},
    {"hyper", "hyper"},
    {"foot", "foot"},
}};

constexpr std::array<std::string_view, 1> kCursorEditor{"cursor"};
constexpr std::array<std::string_view, 1> kAntigravityEditor{"antigravity"};

std::optional<std::string_view> lookUp(std::span<const Row> table, std::string_view key) {
    for (const auto& [from, to] : table)
        if (from == key) return to;
    return std::nullopt;
}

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
    if (name.empty() || !isValidUTF8(name) || graphemeCount(name) >= kMaxIdLength) return std::nullopt;
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return std::nullopt;
    return std::string(name);
}

std::optional<std::string> HostApp::detect(const Environment& environment) {
    if (auto launched = environment.find("GIO_LAUNCHED_DESKTOP_FILE"); launched != environment.end())
        if (auto id = desktopId(launched->second)) return id;
    if (auto term = environment.find("TERM_PROGRAM"); term != environment.end())
        if (auto id = forTermProgram(term->second)) return std::string(*id);
    return std::nullopt;
}

HostApp::Environment HostApp::currentEnvironment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

std::optional<std::string_view> HostApp::forExecutable(std::string_view executablePath) {
    return lookUp(kByExecutable, asciiLowercased(baseName(executablePath)));
}

std::optional<std::string_view> HostApp::forTermProgram(std::string_view value) {
    return lookUp(kByTermProgram, value);
}

std::span<const std::string_view> HostApp::editorIds(AgentKind agent) {
    switch (agent) {
        case AgentKind::cursor: return kCursorEditor;
        case AgentKind::antigravity: return kAntigravityEditor;
        case AgentKind::claude:
        case AgentKind::codex: break;
    }
    return {};
}

}  // namespace quillaro
