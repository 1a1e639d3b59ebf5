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

// The invisible format characters visibleCommand shows as "<U+XXXX>".
bool isHiddenFormat(char32_t c);
// Any character that does not show as itself: C0 controls (tab and line feed
// too), DEL, and the invisible format characters.
bool isHiddenCharacter(char32_t c);

}  // namespace quillaro::app
