// How a command that asks for approval is shown: verbatim and complete, with
// every character that could hide or reorder what runs made visible, so the
// text the user approves reads as the text that runs.
#pragma once

#include <QString>

namespace quillaro::app {

// Tabs and line feeds stay as they are. Other C0 controls and DEL become
// their Unicode control pictures (U+2400…); C1 controls and the invisible
// format characters that reorder or hide text (bidirectional embeddings,
// overrides and isolates, zero-width characters, the byte-order mark, the
// line and paragraph separators) become
// "<U+XXXX>".
QString visibleCommand(const QString& text);

// A command made visible, ready to sit in text of either direction: when it
// holds right-to-left letters (Hebrew, Arabic), each line is isolated left to
// right (LRI … PDI) and in it each shell word again, so that the words show
// in the order they run. Only display takes this form: what is copied or
// run is the command itself.
QString isolatedCommand(const QString& visible);
// The part [from, from + length) of `visible`, isolated as the whole's words
// fall on it (a word may go on from the line before).
QString isolatedCommandPart(const QString& visible, qsizetype from, qsizetype length);
// Shown text without the isolates isolatedCommand added (the command's own
// show as "<U+2066>"…): what a selection of it copies.
QString withoutIsolates(QString shown);
// visibleCommand, then isolatedCommand: how a command is shown.
QString displayedCommand(const QString& command);
// A line of ours that quotes a request's title ("Asked: Run …", "Answered in
// Claude Code — Run …"): the command after "Run ", and each part after a
// " — " that follows it, kept in order as isolatedCommand keeps it but with
// a left-to-right mark (U+200E) on each side of each line and word in place
// of the isolates. In a line that starts left to right the marks order it
// the same, and the interface faces hold them: the isolates, which no face
// of ours holds, would be drawn in whichever face of the desktop's has them,
// and its taller line box would make the line taller.
QString markedCommandsIn(const QString& line);

// The invisible format characters visibleCommand shows as "<U+XXXX>".
bool isHiddenFormat(char32_t c);
// Any character that does not show as itself: C0 controls (tab and line feed
// too), DEL, and the invisible format characters.
bool isHiddenCharacter(char32_t c);

}  // namespace quillaro::app
