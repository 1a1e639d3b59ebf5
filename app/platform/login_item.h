// Starting the app when the user logs in.
#pragma once

#include <optional>
#include <string>

#include "core/base/result.h"

namespace quillaro::app {

class LoginItem {
public:
    virtual ~LoginItem() = default;

    // True when the app starts at login as this program, as it is now.
    virtual bool isEnabled() const = 0;
    // The error's message is a sentence for the user.
    virtual quillaro::Status setEnabled(bool enabled) = 0;
    // Why the app cannot start at login, as a sentence for the user; none when it can.
    virtual std::optional<std::string> unavailable() const = 0;
};

}  // namespace quillaro::app
