// UpdateManager: the version the settings page shows, and the update checks.
// This build has no updater: Linux packages are updated by the system's
// package manager, and nothing downloaded is ever run. So there is no
// controller, no check ever runs and "Check now" stays disabled; switching
// automatic checks is remembered and changes nothing else.
#pragma once

#include <QString>

#include "app/store/store_services.h"

namespace quillaro::app {

class UpdateManager : public quillaro::app::UpdateChecks {
public:
    explicit UpdateManager(bool automatic) : automatic_(automatic) {}

    // Whether an updater exists to check and to offer "Check now".
    bool hasController() const { return false; }
    bool automatic() const { return automatic_; }
    void setAutomatic(bool automatic) override { automatic_ = automatic; }

    // "Quillaro " and this build's version, e.g. "Quillaro 0.1.0"; "Quillaro ?" without one.
    static QString versionText();

private:
    bool automatic_;
};

}  // namespace quillaro::app
