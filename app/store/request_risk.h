// RequestRisk: what a chat's waiting permission request asks to run, judged
// once for every place that can allow it (the popup's row, the chat's card,
// the panel's Return key, a notification): whether it is a command, the risk
// found in it, and how much of it one line can show. A risky or shortened
// command takes a second press wherever it can be allowed; a notification,
// which has no second press, never offers Allow for it. A command that the
// helper cut before it arrived counts as risky: its end was never judged.
#pragma once

#include <QString>

#include <optional>

#include "app/store/view_types.h"
#include "core/gating/command_risk.h"

namespace quillaro::app {

struct RequestRisk {
    // Longest command text one line shows before it is cut.
    static constexpr int kShownLimit = 160;
    // Why a command cut on its way here is risky.
    static const QString kCutReason;

    explicit RequestRisk(const Session& chat);
    // The request of a chat: its command (for other requests what it shows
    // instead), whether the core knows it as a shell command, and its title.
    RequestRisk(const std::optional<QString>& command, bool commandIsShell, const std::optional<QString>& requestTitle);

    // A shell command (as the core reports it), or a request titled "Run …"
    // or untitled: its command is assessed.
    bool isCommand = false;
    std::optional<CommandRisk::Finding> risk;
    // The helper cut the command before it reached us.
    bool cutOnTheWay = false;
    // The command as one line: its first paragraph, line breaks as spaces,
    // hidden characters made visible, cut at kShownLimit with "…".
    QString commandLine;
    // The lines after the first paragraph that hold text.
    int moreLines = 0;
    // commandLine is not the whole command.
    bool shortened = false;

    // Allowing it takes a second press.
    bool needsConfirm() const { return risk.has_value() || shortened; }
};

}  // namespace quillaro::app
