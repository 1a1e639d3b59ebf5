// The texts of the notice at the foot of a chat that cannot simply take a
// reply, or that has ended, by its continue plan.
#pragma once

#include <QString>

#include "app/kit/empty_state_text.h"
#include "app/store/continue_plan.h"
#include "app/store/view_types.h"

namespace quillaro::app {

struct EndedNoticeTexts {
    QString symbol;
    QString title;
    QString body;
    QString footnote;      // empty when none
    bool openPill = false;     // "Open terminal", "Open Cursor"
    bool connectPill = false;  // "Sign in to <App>"
    QString openTitle;
    QString connectTitle;

    static EndedNoticeTexts of(const Session& session, ContinuePlan plan, bool saved);
    // A chat the service has let go: "Session ended", "It's no longer running.".
    static EmptyStateText gone();
};

}  // namespace quillaro::app
