// Launch at login for tests: a flag, and a failure the test can switch on.
#pragma once

#include "app/platform/login_item.h"

namespace quillaro::app {

class FakeLoginItem : public LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    quillaro::Status setEnabled(bool on) override {
        ++changes;
        if (fails) return quillaro::Error{"The autostart folder is read-only."};
        enabled = on;
        return quillaro::success();
    }
    std::optional<std::string> unavailable() const override { return unavailableReason; }

    bool enabled = false;
    bool fails = false;
    std::optional<std::string> unavailableReason;
    int changes = 0;
};

}  // namespace quillaro::app
