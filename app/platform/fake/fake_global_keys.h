// Global keys for tests: grabs are kept in a table, keys listed in `taken`
// belong to another program, and press() stands in for the user.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/platform/global_keys.h"

namespace quillaro::app {

class FakeGlobalKeys : public GlobalKeys {
public:
    using Key = std::pair<uint32_t, uint32_t>;  // key code, modifiers

    Grab grab(int id, uint32_t keyCode, uint32_t modifiers) override {
        ++grabCalls;
        if (!available) return Grab::unavailable;
        if (taken.count({keyCode, modifiers})) return Grab::inUse;
        grabs[id] = {keyCode, modifiers};
        return Grab::grabbed;
    }
    void release(int id) override { grabs.erase(id); }
    std::vector<uint32_t> levelsOf(uint32_t hardwareKey, uint32_t) const override {
        auto found = layout.find(hardwareKey);
        return found == layout.end() ? std::vector<uint32_t>{} : found->second;
    }

    // Presses the key held under `id`; false when nothing is grabbed there.
    bool press(int id) {
        if (!grabs.count(id)) return false;
        if (onPressed) onPressed(id);
        return true;
    }

    std::map<int, Key> grabs;
    std::set<Key> taken;
    std::map<uint32_t, std::vector<uint32_t>> layout;  // hardware key → its keysyms
    bool available = true;
    int grabCalls = 0;
};

}  // namespace quillaro::app
