// Launch at login through the desktop's XDG autostart folder: an entry
// "quillaro.desktop" that starts the installed program, written atomically
// to turn it on and deleted to turn it off. A copy run from its build folder
// is not what should start at every login: without an installed Quillaro,
// launch at login is unavailable and says so.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/platform/login_item.h"

class XdgAutostart : public LoginItem {
public:
    // `program`: the installed Quillaro, none when there is none.
    XdgAutostart(std::filesystem::path entryFile, std::optional<std::filesystem::path> program);

    // "$XDG_CONFIG_HOME/autostart/quillaro.desktop", or under `home`/.config
    // when XDG_CONFIG_HOME is unset or not absolute.
    static std::filesystem::path entryFile(const std::filesystem::path& home);

    // The Quillaro that `make install` put on this computer: the program
    // (TryExec) of the first "applications/quillaro.desktop" in the data
    // folders ($XDG_DATA_HOME, else `home`/.local/share, then $XDG_DATA_DIRS,
    // else /usr/local/share and /usr/share), when it is an executable file.
    static std::optional<std::filesystem::path> installedProgram(const std::filesystem::path& home);

    // On only while the entry holds exactly what turning it on writes, so an
    // entry of an older copy of the program is written anew.
    bool isEnabled() const override;
    // On: writes the entry atomically. Off: deletes it.
    quillaro::Status setEnabled(bool enabled) override;
    std::optional<std::string> unavailable() const override;

    // What turning it on writes (with an installed program).
    std::string entryText() const;

private:
    std::filesystem::path entryFile_;
    std::optional<std::filesystem::path> program_;
};
