// Launch at login through the desktop's XDG autostart folder: an entry
// "quillaro.desktop" that starts the installed program, written atomically
// to turn it on and deleted to turn it off. A copy run from its build folder
// is not what should start at every login: run from there, launch at login
// is unavailable and says how to install it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/platform/login_item.h"

namespace quillaro::app {

class XdgAutostart : public LoginItem {
public:
    // `running`: this program's own path; launch at login starts it when it
    // is an installed copy, and is unavailable otherwise.
    XdgAutostart(std::filesystem::path entryFile, std::filesystem::path running);

    // "$XDG_CONFIG_HOME/autostart/quillaro.desktop", or under `home`/.config
    // when XDG_CONFIG_HOME is unset or not absolute.
    static std::filesystem::path entryFile(const std::filesystem::path& home);

    // `program` when it is a copy that `make install` put on this computer:
    // the desktop entry it installed beside it ("../share/applications/
    // quillaro.desktop" from its folder) names it as its program (TryExec).
    // A copy run from its build folder has no such entry.
    static std::optional<std::filesystem::path> installedCopy(const std::filesystem::path& program);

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
    std::filesystem::path running_;
    std::optional<std::filesystem::path> program_;  // `running_` when installed
};

}  // namespace quillaro::app
