// Text that wraps where a reader would break it: never inside a path
// ("~/.claude/settings.json", the folder Quillaro runs from), which a line
// breaker would otherwise cut after a slash or a hyphen, leaving "~/.claude/"
// at a line's end. A word joiner (U+2060, drawn as nothing) goes after each
// slash and hyphen of a word that holds a slash.
#pragma once

#include <QString>

namespace quillaro::app {

QString keepPathsWhole(const QString& text);
// The text again as it was before keepPathsWhole.
QString withoutJoiners(QString text);

}  // namespace quillaro::app
