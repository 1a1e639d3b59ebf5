// PermissionRequest: how a chat's waiting permission request reads in the
// popup's permission row, and whether allowing it takes a second press.
// A command the row cannot show whole (more paragraphs, or too long for its
// line) always takes the second press, so nothing is allowed unseen; control
// and direction-changing characters show as visible escapes so the shown text
// is the text that runs.
#pragma once

#include <QString>

#include <optional>

#include "app/store/view_types.h"
#include "core/model/command_risk.h"

namespace quillaro::app {

struct PermissionRequest {
    // Longest command text shown before it is cut.
    static constexpr int kShownLimit = 160;

    explicit PermissionRequest(const Session& chat);

    // A shell command (as the core reports it), or a request titled "Run …"
    // or untitled: its command is assessed for risk.
    bool isCommand = false;
    std::optional<CommandRisk::Finding> risk;
    // The command as one line: the first paragraph, line breaks as spaces,
    // escapes made visible, cut at kShownLimit…
    QString commandLine;
    // …then " (+N more lines)" when paragraphs follow (else empty). Kept apart
    // so a row that shortens the line never shortens the note.
    QString moreNote;
    // commandLine + moreNote.
    QString shownCommand;
    bool cut = false;

    // Allow arms first and allows on the second press.
    bool needsConfirm() const { return risk.has_value() || cut; }
    // "Run <command>?" or "<title>?".
    QString title(const Session& chat) const;
    // The risk (with the confirm hint while armed), else agent and project;
    // `shortened`: the row could not show the whole command.
    QString detail(const Session& chat, bool armed, bool shortened) const;
};

}  // namespace quillaro::app
