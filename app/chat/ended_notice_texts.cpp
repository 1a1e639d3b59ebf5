/*
 * Chooses the wording and buttons of the notice from three inputs: the session, its continue plan
 * and whether a message is saved. Symbol, title and button titles are set for every plan; the
 * switch then adds the body and turns on the buttons that apply. A plan that sets no button or
 * footnote keeps the defaults, off and empty.
 */
#include "app/chat/ended_notice_texts.h"

#include "app/store/agent_words.h"

namespace quillaro::app {

EndedNoticeTexts EndedNoticeTexts::of(const Session& session, ContinuePlan plan, bool saved) {
    const QString app = shortName(session.agent);
    const bool ended = session.status == SessionStatus::ended;
    EndedNoticeTexts t;
    t.symbol = ended ? QStringLiteral("moon.zzz.fill") : QStringLiteral("pause.circle.fill");
    // The plan wins over the status here, but not in the symbol above: an ended session with the
    // stillOpen plan gets the moon and still reads "This chat is open in".
    t.title = plan == ContinuePlan::stillOpen ? QStringLiteral("This chat is open in %1").arg(app)
              : ended                         ? QStringLiteral("This chat has ended")
                                              : QStringLiteral("This chat is paused");
    t.openTitle = openAgentTitle(session.agent);
    t.connectTitle = QStringLiteral("Sign in to %1").arg(app);
    switch (plan) {
        case ContinuePlan::replyNow: t.body = QStringLiteral("Reply below to continue this chat."); break;
        case ContinuePlan::needsSignIn: {
            // Only the commands need a sign-in: the login is the command's own,
            // kept on this computer. The reply starts a new run, which a key in
            // one terminal's environment never reaches.
            const QString login = QStringLiteral("%1's own login on this computer").arg(displayName(session.agent));
            const QString key = QStringLiteral("a key set only in a terminal isn't one Quillaro can use");
            // A saved message hides the let-go notice, so the text that says the message is saved
            // is used even when the session has a notice.
            if (auto letGo = saved ? std::nullopt : session.letGoNotice)
                t.body = *letGo + QStringLiteral(". Carry on in your terminal, or sign in to %1 with %2 to continue "
                                                 "from Quillaro in a new run (%3).")
                                      .arg(app, login, key);
            else
                t.body = saved ? QStringLiteral("Your message is saved. To send it, sign in to %1 once with %2: it "
                                                "starts a new run, and %3. Or carry on in your terminal.")
                                     .arg(app, login, key)
                               : QStringLiteral("To continue from Quillaro, sign in to %1 once with %2: a reply starts "
                                                "a new run, and %3. Or carry on in your terminal.")
                                     .arg(app, login, key);
            // Any agent other than codex gets "Claude's", so a further agent that can reach this
            // plan needs its own case here.
            t.footnote = QStringLiteral("You sign in on %1 own page. Quillaro never sees your login.")
                             .arg(session.agent == Agent::codex ? "OpenAI's" : "Claude's");
            t.openPill = t.connectPill = true;
            break;
        }
        case ContinuePlan::openOnly:
            t.body = QStringLiteral("%1 can't restart its chats from Quillaro yet. Open it to carry on where you stopped.")
                         .arg(app);
            t.openPill = true;
            break;
        case ContinuePlan::stillOpen:
            // One arg() call replaces every %1, so the app's name fills all four places.
            t.body = QStringLiteral("Quillaro can't reply to this chat. %1 has it open and doesn't allow anything else to "
                                    "write to it. Reply in %1. Quillaro can only reply while %1 is waiting for you.")
                         .arg(app);
            t.openPill = true;
            break;
    }
    return t;
}

EmptyStateText EndedNoticeTexts::gone() {
    return {QStringLiteral("questionmark.circle"), QStringLiteral("Session ended"), QStringLiteral("It's no longer running.")};
}

}  // namespace quillaro::app
