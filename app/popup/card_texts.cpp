/*
 * Builds the wording of the popup's small cards and cleans up notices for the toast. The card
 * functions depend only on their arguments and keep no state, so the same chat and plan give the
 * same words. toastText makes one pass over the text, dropping escape sequences and hidden
 * characters and folding whitespace, and cuts the result to length only afterwards, so that what
 * was dropped does not use up the limit.
 */
#include "app/popup/card_texts.h"

#include "app/store/agent_words.h"
#include "app/store/command_display.h"
#include "core/base/text.h"

namespace quillaro::app::CardTexts {

ContinueCard continueCard(const Session& chat, ContinuePlan plan, bool saved) {
    const QString name = shortName(chat.agent);
    const bool ended = chat.status == SessionStatus::ended;
    ContinueCard card;
    card.symbol = ended ? QStringLiteral("moon.zzz.fill") : QStringLiteral("pause.circle.fill");
    // A chat that is still open says so even if its status is ended; the symbol goes by the status
    // alone.
    if (plan == ContinuePlan::stillOpen) card.title = QStringLiteral("This chat is open in ") + name;
    else card.title = ended ? QStringLiteral("This chat has ended") : QStringLiteral("This chat is paused");
    switch (plan) {
        case ContinuePlan::replyNow: break;
        case ContinuePlan::needsSignIn:
            // A saved message takes precedence over the notice. The notice gets a full stop and a
            // second sentence added, so its own text should end without one.
            if (auto letGo = saved ? std::nullopt : chat.letGoNotice)
                // Two short lines beside the chips: the sign-in is the chip's.
                card.explanation = *letGo + QStringLiteral(". Carry on in a terminal.");
            else
                // A reply from here is a new run of the agent's tool, which needs
                // its login on this computer; the chip beside names the agent.
                card.explanation =
                    saved ? QStringLiteral("Your message is saved. Sign in on this computer to send it.")
                          : QStringLiteral("A reply starts a new run: sign in on this computer, or use a terminal.");
            card.connectTitle = QStringLiteral("Sign in to ") + name;
            break;
        case ContinuePlan::stillOpen:
            card.explanation = name + QStringLiteral(" is still holding this chat, so Quillaro can't add to it. Reply "
                                                     "there. Quillaro answers only while it's waiting for you.");
            break;
        case ContinuePlan::openOnly:
            card.explanation =
                name + QStringLiteral(" can't restart its chats from Quillaro yet. Open it to carry on where you stopped.");
            break;
    }
    card.saved = saved;
    card.openTitle = openAgentTitle(chat.agent);
    return card;
}

QString signInTitle(Agent agent) { return shortName(agent) + QStringLiteral(" isn't signed in for Quillaro yet"); }

QString signInButton(Agent agent) { return QStringLiteral("Sign in to ") + shortName(agent); }

QString signInNote(Agent agent) {
    const QString owner = agent == Agent::codex ? QStringLiteral("OpenAI's") : QStringLiteral("Claude's");
    return QStringLiteral("You sign in on %1 own page. Quillaro never sees your login.").arg(owner);
}

QString pastedLabel(int lines) {
    // Only 1 takes the singular, so 0 gives "Pasted · 0 lines".
    return QStringLiteral("Pasted · %1 %2").arg(lines).arg(lines == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
}

QString toastText(const QString& text) {
    // Working in whole code points keeps a character outside the basic plane, such as an emoji,
    // from being split into surrogates.
    const std::u32string in = text.toStdU32String();
    std::u32string out;
    bool space = false;
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        // Each branch stops on the last character of its sequence, and the loop's own step moves
        // past it. For ESC [31m followed by "red", i stops on the "m" and "red" is kept. A
        // sequence that never ends swallows the rest of the text.
        if (c == 0x1B) {
            // ESC [ params final, ESC ] … BEL or ESC \, or ESC and one character.
            if (i + 1 < in.size() && in[i + 1] == U'[') {
                i += 2;
                while (i < in.size() && !(in[i] >= 0x40 && in[i] <= 0x7E)) ++i;
            } else if (i + 1 < in.size() && in[i + 1] == U']') {
                i += 2;
                while (i < in.size() && in[i] != 0x07 && !(in[i] == 0x1B && i + 1 < in.size() && in[i + 1] == U'\\'))
                    ++i;
                if (i < in.size() && in[i] == 0x1B) ++i;
            } else {
                ++i;
            }
            continue;
        }
        if (c == U'\n' || c == U'\r' || c == U'\t' || c == 0x2028 || c == 0x2029 || c == U' ') {
            // The space is only noted here and written before the next visible character. Leading
            // and trailing whitespace therefore vanish, and "a", a line break, two spaces and "b"
            // become "a b".
            space = !out.empty();
            continue;
        }
        // This comes after the whitespace test, so that line breaks and tabs still separate words.
        // It leaves a noted space pending, so a hidden character between two spaces does not
        // double them.
        if (isHiddenCharacter(c)) continue;
        if (space) out.push_back(U' ');
        space = false;
        out.push_back(c);
    }
    const std::string utf8 = QString::fromStdU32String(out).toStdString();
    // Counted in user-perceived characters, not bytes: 160 pass whole, while 161 are cut to 159
    // plus "…", which makes 160 again.
    if (graphemeCount(utf8) <= static_cast<size_t>(kToastLimit)) return QString::fromStdString(utf8);
    return QString::fromStdString(std::string(graphemePrefix(utf8, kToastLimit - 1))) + QStringLiteral("…");
}

}  // namespace quillaro::app::CardTexts
