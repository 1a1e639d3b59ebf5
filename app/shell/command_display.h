// How a command that asks for approval is shown: verbatim and complete, with
// every character that could hide or reorder what runs made visible, so the
// text the user approves reads as the text that runs.
#pragma once

#include <QString>

namespace quillaro::app {

// Tabs and line feeds stay as they are. Other C0 controls and DEL become
// their Unicode control pictures (U+2400…); C1 controls and the invisible
// format characters that reorder or hide text (bidirectional embeddings,
// overrides and isolates, zero-width characters, the byte-order mark) become
// "<U+XXXX>".
QString visibleCommand(const QString& text);

}  // namespace quillaro::app
