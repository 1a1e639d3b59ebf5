// Starting the app when the user logs in.
#pragma once

#include "core/base/result.h"

class LoginItem {
public:
    virtual ~LoginItem() = default;

    // True when the app starts at login as this program, as it is now.
    virtual bool isEnabled() const = 0;
    virtual quillaro::Status enable() = 0;
    virtual quillaro::Status disable() = 0;
};
