// What the user sees before a connect or a disconnect: a title naming the
// number of hook entries and the file, and one line per entry, hooks and
// others (Claude Code's status line). It is built from the connection
// manager's own plan, so it names the file that will really be edited and
// exactly the entries that will be written or removed.
#pragma once

#include <QString>

#include <filesystem>
#include <vector>

#include "app/store/view_types.h"
#include "core/connections/config_change.h"

namespace quillaro::app {

struct HookChangePreview {
    struct Line {
        QString text;  // "+ SessionStart  →  quillaro-hook"
        bool adds = true;

        bool operator==(const Line&) const = default;
    };

    QString title;
    std::vector<Line> lines;
    bool positive = true;  // a connect (entries added); false for a disconnect
    // Said under the buttons when the file changed while an earlier preview
    // of it was open, and this one was read afresh; empty otherwise. Each
    // further change says how many there were, so that a Connect that met
    // one more does not look as though it did nothing.
    QString changed;

    bool operator==(const HookChangePreview&) const = default;

    // `connecting` tells a connect's plan from a disconnect's; `fileChanges`:
    // how many times the plan was read again because the file had changed.
    static HookChangePreview of(const ConfigChange& plan, bool connecting, const std::filesystem::path& home,
                                int fileChanges = 0);
};

}  // namespace quillaro::app
