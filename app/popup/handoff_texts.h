// The words of a hand-off as the bar's status row and the hand-off card show
// them, from the model's phase, stage, counts and save result.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app/popup/handoff_model.h"

namespace quillaro::app::HandoffTexts {

// "Reading the conversation…" … "Handoff ready", "Copied · Quick handoff".
QString title(const HandoffModel& model);
// "Claude Code · Fix the build", "from …", or how to paste once copied.
QString subtitle(const HandoffModel& model);
// The save chip: what the last save did, shorter once copied.
QString saveTitle(const HandoffModel& model);
QString quickDetail(int lines);  // "12 lines"
QString fullDetail(int words);   // "~480 words"
// The tooltip of "Some of it couldn't be read": one part a line.
QString unreadable(const std::vector<QString>& parts);

inline const QString header = QStringLiteral("HANDOFF");
inline const QString unreadableLabel = QStringLiteral("Some of it couldn't be read");
inline const QString saveHelp = QStringLiteral("Saves HANDOFF.md in the chat's project folder");
inline const QString closeHelp = QStringLiteral("Close handoff · Ctrl+H");
inline const QString readyHint = QStringLiteral("esc");
inline const QString copyQuick = QStringLiteral("Copy Quick");
inline const QString copyFull = QStringLiteral("Copy Full");
inline const QString copiedTitle = QStringLiteral("Copied");
inline const QString quickKey = QStringLiteral("⏎");
inline const QString fullKey = QStringLiteral("⇧⏎");
inline const QString saveKey = QStringLiteral("S");
inline const QString openLabel = QStringLiteral("Open");
inline const QString done = QStringLiteral("Done");
inline const QString doneKey = QStringLiteral("Ctrl+H");

}  // namespace quillaro::app::HandoffTexts
