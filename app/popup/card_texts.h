// The words of the popup's small cards: the continue card, the new-chat
// card's sign-in row, the pasted-text chip, and the toast's text as shown.
#pragma once

#include <QString>

#include "app/popup/popup_ports.h"
#include "app/store/view_types.h"

namespace quillaro::app::CardTexts {

// What the continue card says about a stopped chat that cannot take a reply here.
struct ContinueCard {
    QString symbol;       // "moon.zzz.fill" for an ended chat, else "pause.circle.fill"
    QString title;
    QString explanation;  // empty for the replyNow plan, which shows no card
    bool saved = false;   // a message waits for the agent's sign-in: amber border
    QString openTitle;    // "Open terminal", "Open Cursor"
    QString connectTitle; // "Sign in to <name>"; empty unless the plan needs a sign-in
};
ContinueCard continueCard(const Session& chat, ContinuePlan plan, bool saved);

// The new-chat card's row for an agent whose tool is signed out.
QString signInTitle(Agent agent);   // "Codex isn't signed in for Quillaro yet"
QString signInButton(Agent agent);  // "Sign in to Codex"
QString signInNote(Agent agent);    // "You sign in on OpenAI's own page. …"

// "Pasted · 3 lines", "Pasted · 1 line".
QString pastedLabel(int lines);

// A notice as the toast shows it: what an agent's tool wrote may hold
// terminal escapes and control characters, and may run long. Escape
// sequences and control characters go (line breaks become spaces, so words
// stay apart), runs of spaces fold, and the text is cut at kToastLimit
// user-perceived characters with "…".
inline constexpr int kToastLimit = 160;
QString toastText(const QString& text);

}  // namespace quillaro::app::CardTexts
