#include "app/platform/linux/xdg_autostart.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "core/base/file_io.h"

namespace fs = std::filesystem;
using quillaro::Status;

namespace {

// A string value of a desktop entry: backslash and the control characters escaped.
std::string entryString(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// with '"', '`', '$' and '\' escaped inside the quotes; '%' doubled.
std::string execArgument(std::string_view argument) {
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    bool quote = argument.find_first_of(reserved) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

}  // namespace

XdgAutostart::XdgAutostart(fs::path entryFile, fs::path executable)
    : entryFile_(std::move(entryFile)), executable_(std::move(executable)) {}

fs::path XdgAutostart::entryFile(const fs::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path base = config && config[0] == '/' ? fs::path(config) : home / ".config";
    return base / "autostart" / "quillaro.desktop";
}

std::string XdgAutostart::entryText() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Quillaro\n"
           "Comment=Watches your AI coding agents from the tray\n"
           "Exec=" + entryString(execArgument(executable_.string())) + "\n"
           "TryExec=" + entryString(executable_.string()) + "\n"
           "Icon=quillaro\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool XdgAutostart::isEnabled() const {
    auto text = quillaro::readFile(entryFile_);
    return text.ok() && *text == entryText();
}

Status XdgAutostart::setEnabled(bool enabled) {
    if (!enabled) {
        std::error_code error;
        if (!fs::remove(entryFile_, error) && error)
            return quillaro::systemError("The autostart entry " + entryFile_.string() + " could not be removed",
                                         error.value());
        return quillaro::success();
    }
    if (auto made = quillaro::makeDirectories(entryFile_.parent_path(), 0700); !made) return made;
    return quillaro::writeFileAtomically(entryFile_, entryText(), 0644);
}
