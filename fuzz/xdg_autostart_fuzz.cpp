// The desktop entries launch at login reads, from the input split at its
// zero bytes: a program's file name, the entry `make install` put beside it
// (or, with the first byte's low bit, an entry naming that program, its
// letters escaped as the desktop entry format allows) and the
// autostart entry. Whatever their bytes, the program counts as installed
// only when the entry names it, and launch at login reads as on only for
// the very entry that turning it on writes, which then reads back as on.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <QList>

#include "app/platform/linux/xdg_autostart.h"
#include "fuzz_home.h"

namespace {

namespace fs = std::filesystem;

// A value of a desktop entry with its line ends written "\n" and the
// backslash, tab and carriage return after a backslash: escapes the format
// allows and the reader's own writer does not use.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else out += (c == '\\' || c == '\t' || c == '\r') ? std::string{'\\', c} : std::string(1, c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillaro::app;
    if (size == 0) return 0;
    QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)).split('\0');
    while (parts.size() < 3) parts.append(QByteArray());
    std::string name = parts[0].left(64).toStdString();
    std::erase(name, '/');
    if (name.empty() || name == "." || name == "..") name = "quillaro";

    std::error_code ignored;
    const fs::path prefix = quillaro::fuzzing::fuzzHome() / "autostart";
    fs::remove_all(prefix, ignored);
    const fs::path program = quillaro::fuzzing::writeFuzzFile("autostart/bin/" + name, "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    const bool naming = data[0] & 1;
    const std::string installed =
        naming ? "[Desktop Entry]\nName=Quillaro\nTryExec=" + escaped(program.string()) + "\n" : parts[1].toStdString();
    quillaro::fuzzing::writeFuzzFile("autostart/share/applications/quillaro.desktop", installed);

    const auto copy = XdgAutostart::installedCopy(program);
    if (copy && *copy != program) std::abort();
    if (naming && !copy) std::abort();

    const fs::path entry =
        quillaro::fuzzing::writeFuzzFile("autostart/config/autostart/quillaro.desktop", parts[2].toStdString());
    XdgAutostart autostart(entry, program);
    if (autostart.isEnabled() && (!copy || parts[2].toStdString() != autostart.entryText())) std::abort();
    if (!copy) return 0;
    if (!autostart.setEnabled(true) || !autostart.isEnabled()) std::abort();
    if (!autostart.setEnabled(false) || autostart.isEnabled() || fs::exists(entry)) std::abort();
    return 0;
}
