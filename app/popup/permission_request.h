// PermissionRequest: how a chat's waiting permission request reads in the
// popup's permission row, and whether allowing it takes a second press.
// A command the row cannot show whole (more paragraphs, or too long for its
// line) always takes the second press, so nothing is allowed unseen; control
// and direction-changing characters show as visible escapes so the shown text
// is the text that runs. The agent's description of the command is never
// part of it: the detail line quotes it after the agent and project, as the
// agent's words.
#pragma once

#include <QString>

#include <optional>
#include <utility>

#include "app/store/request_risk.h"
#include "app/store/view_types.h"

namespace quillaro::app {

struct PermissionRequest {
    static constexpr int kShownLimit = RequestRisk::kShownLimit;

    explicit PermissionRequest(const Session& chat);

    bool isCommand = false;
    std::optional<CommandRisk::Finding> risk;
    // The command as one line (see RequestRisk::commandLine)…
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
    // The risk (with the confirm hint while armed), else the agent, the
    // project and, among several of the chat's, where it stands ("2 of 2");
    // `shortened`: the row could not show the whole command.
    QString detail(const Session& chat, bool armed, bool shortened,
                   std::optional<std::pair<int, int>> place = std::nullopt) const;
    // The end of the detail that shows whole: the way to show a shortened
    // command all, and while armed the way to confirm.
    QString detailEnd(bool armed, bool shortened) const;
    // The end of an armed detail, " · ⏎ again to confirm".
    static const QString& confirmNote();
    // Why a command that is not risky asks only because of the project's own
    // environment, else empty.
    QString because(const Session& chat) const;
    // What follows the detail: " · “<the agent's description>”" for a
    // command that is not risky and has one, else empty.
    QString quote(const Session& chat) const;
};

}  // namespace quillaro::app
