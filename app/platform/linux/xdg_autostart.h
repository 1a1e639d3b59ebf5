// Launch at login through the desktop's XDG autostart folder: an entry
// "quillaro.desktop" that starts this program, written atomically to turn it
// on and deleted to turn it off.
#pragma once

#include <filesystem>
#include <string>

#include "app/platform/login_item.h"

class XdgAutostart : public LoginItem {
public:
    XdgAutostart(std::filesystem::path entryFile, std::filesystem::path executable);

    // "$XDG_CONFIG_HOME/autostart/quillaro.desktop", or under `home`/.config
    // when XDG_CONFIG_HOME is unset or not absolute.
    static std::filesystem::path entryFile(const std::filesystem::path& home);

    // On only while the entry holds exactly what turning it on writes, so an
    // entry of an older copy of the program is written anew.
    bool isEnabled() const override;
    // On: writes the entry atomically. Off: deletes it.
    quillaro::Status setEnabled(bool enabled) override;

    std::string entryText() const;

private:
    std::filesystem::path entryFile_;
    std::filesystem::path executable_;
};
