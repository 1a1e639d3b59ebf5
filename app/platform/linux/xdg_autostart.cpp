/*
 * Turns launch at login on and off by writing or deleting one desktop entry, and counts it as on
 * only while that file equals the text it would write now. The constructor decides once, from the
 * TryExec key of the installed desktop entry, whether the running program is an installed copy,
 * and keeps the answer in program_. entryText() dereferences program_ unchecked, so isEnabled()
 * tests it first and setEnabled() does so through unavailable().
 */
#include "app/platform/linux/xdg_autostart.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/platform/linux/xdg_config.h"
#include "core/base/file_io.h"
#include "core/connections/connection_files.h"

namespace quillaro::app {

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
        // Works on the argument alone: entryString() then doubles these backslashes for the file,
        // so /opt/a$b becomes "/opt/a\$b" here and "/opt/a\\$b" in the entry.
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        // A single '%' would start a field code in an Exec line. It needs no quotes, so it is
        // doubled with or without them.
        if (c == '%') out += '%';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

// A string value of a desktop entry read back: its escapes undone.
std::string entryValue(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            // Covers the doubled backslash, which gives one; for an unknown escape only the
            // backslash is dropped.
            default: out += text[i];
        }
    }
    return out;
}

// The value of `key` in the "[Desktop Entry]" group of an entry file, read
// no further than an entry of ours could reach.
std::optional<std::string> entryKey(const fs::path& file, std::string_view key) {
    constexpr std::streamsize kMostBytes = 64 * 1024;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(size_t(kMostBytes), '\0');
    in.read(text.data(), kMostBytes);
    // A file shorter than the limit ends the read early, so gcount() tells how much of the buffer
    // is text.
    text.resize(size_t(in.gcount()));
    std::istringstream lines(text);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        // Each group header switches the flag, so the same key in a later group is passed over. A
        // key counts only with '=' right behind it, and the first match wins.
        if (!line.empty() && line.front() == '[') inGroup = line == "[Desktop Entry]";
        else if (inGroup && line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=')
            return entryValue(std::string_view(line).substr(key.size() + 1));
    }
    return std::nullopt;
}

}  // namespace

// program_ is worked out from the member running_, since the parameter has been moved from by
// then. This relies on running_ being declared before program_ in the class.
XdgAutostart::XdgAutostart(fs::path entryFile, fs::path running)
    : entryFile_(std::move(entryFile)), running_(std::move(running)), program_(installedCopy(running_)) {
    // What a kill left of an earlier run's write of the entry.
    quillaro::removeStaleTemporariesOf(entryFile_);
}

std::optional<fs::path> XdgAutostart::installedCopy(const fs::path& program) {
    // Two levels up from the program: /usr/bin/quillaro leads to
    // /usr/share/applications/quillaro.desktop.
    const fs::path entry = program.parent_path().parent_path() / "share/applications/quillaro.desktop";
    auto named = entryKey(entry, "TryExec");
    if (!named || !fs::path(*named).is_absolute()) return std::nullopt;
    std::error_code error;
    // Compares the files themselves rather than the spelling of their paths, so a symbolic link to
    // the program matches too. A path that cannot be looked up gives false, not an exception.
    if (!fs::equivalent(*named, program, error) || !quillaro::isExecutableFile(program)) return std::nullopt;
    return program;
}

std::optional<std::string> XdgAutostart::unavailable() const {
    if (program_) return std::nullopt;
    return "Launch at login starts an installed Quillaro, and this one runs from " + running_.parent_path().string() +
           ". Run make install PREFIX=~/.local in Quillaro's source folder, then start the installed one.";
}

fs::path XdgAutostart::entryFile(const fs::path& home) {
    return xdgConfigHome(home) / "autostart" / "quillaro.desktop";
}

std::string XdgAutostart::entryText() const {
    // Exec is a command line and needs both escapings; TryExec is a plain path, so its '%' stays
    // single and it gets no quotes. Changing any of this text makes isEnabled() false for entries
    // written before, until they are written again.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Quillaro\n"
           "Comment=Watches your AI coding agents from the tray\n"
           "Exec=" + entryString(execArgument(program_->string())) + "\n"
           "TryExec=" + entryString(program_->string()) + "\n"
           "Icon=quillaro\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool XdgAutostart::isEnabled() const {
    if (!program_) return false;
    auto text = quillaro::readFile(entryFile_);
    return text.ok() && *text == entryText();
}

Status XdgAutostart::setEnabled(bool enabled) {
    if (!enabled) {
        std::error_code error;
        // remove() also returns false when there was no file, which is success here; only a set
        // error code is a failure.
        if (!fs::remove(entryFile_, error) && error)
            return quillaro::systemError("The autostart entry " + entryFile_.string() + " could not be removed",
                                         error.value());
        return quillaro::success();
    }
    // Checked after the branch for turning off, so a copy that is not installed can still delete
    // an entry.
    if (auto reason = unavailable()) return quillaro::Error{*reason};
    if (auto made = quillaro::makeDirectories(entryFile_.parent_path(), 0700); !made) return made;
    return quillaro::writeFileAtomically(entryFile_, entryText(), 0644);
}

}  // namespace quillaro::app
