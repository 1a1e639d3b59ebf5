/*
 * Asks `lookup` for each variable of a fixed table and gives a copy of every entry that is set,
 * with its value, in table order.
 */
#include "app/shell/developer_switches.h"

namespace quillaro::app {

std::vector<DeveloperSwitch> DeveloperSwitch::read(
    const std::function<std::optional<std::string>(const char*)>& lookup) {
    static const DeveloperSwitch table[] = {
        {Kind::avatars, "QV_AVATARS", 0, {}},
        {Kind::panel, "QV_PANEL", 3.0, {}},          {Kind::settingsTest, "QV_SETTINGS_TEST", 2.0, {}},
        {Kind::soundTest, "QV_SOUND_TEST", 2.0, {}}, {Kind::onboarding, "QV_ONBOARDING", 0.8, {}},
        {Kind::flash, "QV_FLASH", 5.0, {}},          {Kind::session, "QV_SESSION", 5.0, {}},
    };
    std::vector<DeveloperSwitch> set;
    for (const auto& entry : table) {
        auto value = lookup(entry.name);
        if (!value) continue;
        // Copied before the value is filled in, so the static table stays unchanged for the next
        // call.
        set.push_back(entry);
        set.back().value = *value;
    }
    return set;
}

}  // namespace quillaro::app
