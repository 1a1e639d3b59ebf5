// The developer switches: environment variables read once launching has
// finished, each acting at once or after its delay. A switch acts whenever
// its variable is set, the empty value included. "QV_ICON" is not among
// them: the icon export runs before anything starts (see main.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillaro::app {

struct DeveloperSwitch {
    enum class Kind { avatars, panel, settingsTest, soundTest, onboarding, flash, session };

    Kind kind;
    const char* name;  // "QV_PANEL", …
    double delay;      // seconds; 0 acts at once
    std::string value;

    // The switches set in the environment, in the order they are read.
    // `lookup` gives a variable's value, absent when it is not set.
    static std::vector<DeveloperSwitch> read(const std::function<std::optional<std::string>(const char*)>& lookup);
};

}  // namespace quillaro::app
