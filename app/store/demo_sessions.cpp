/*
 * Builds the demo chats from a compact table of literals and moves them on as if an agent had
 * answered. demoSessions turns the table into records once and hands out a const reference, so a
 * caller copies the chats before passing one to decideDemo or replyDemo, which change it in place.
 * Timelines run newest first here: new entries go in at the front, and demoHandoffSource walks
 * backwards to give the oldest first.
 */
#include "app/store/demo_sessions.h"

namespace quillaro::app {

namespace {

using Kind = TimelineEvent::Kind;

const QString deniedAnswer = QStringLiteral("Okay, I won't run that. How would you like me to continue?");

struct Line {
    Kind kind;
    const char* text;
    const char* time;
};

// One row of the table. A null command or lastMessage means the chat has none.
struct Seed {
    Agent agent;
    const char* project;
    const char* title;
    SessionStatus status;
    int tint;
    int startedMinutesAgo;
    const char* command;
    const char* lastMessage;
    std::vector<Line> timeline;  // newest first
};

Session demoChat(const Seed& seed) {
    Session chat;
    chat.id = UUID::random();
    chat.agent = seed.agent;
    chat.project = QString::fromUtf8(seed.project);
    chat.title = QString::fromUtf8(seed.title);
    chat.status = seed.status;
    // The tint is an index into demoTints and is not range-checked, so a row must use 0 to 5.
    chat.tint = demoTints()[static_cast<size_t>(seed.tint)];
    chat.startedMinutesAgo = seed.startedMinutesAgo;
    // Without a command the optional stays empty, which decideDemo reads as no request to answer.
    if (seed.command) {
        chat.command = QString::fromUtf8(seed.command);
        chat.commandIsShell = true;
    }
    if (seed.lastMessage) chat.lastMessage = QString::fromUtf8(seed.lastMessage);
    for (const Line& line : seed.timeline)
        chat.timeline.push_back({UUID::random(), line.kind, QString::fromUtf8(line.text), QString::fromUtf8(line.time),
                                 QString(), std::nullopt, QString()});
    return chat;
}

// An entry the store adds to a demo chat.
TimelineEvent storeEntry(Kind kind, const QString& text) {
    return {UUID::random(), kind, text, QStringLiteral("now"), QString(), std::nullopt, QString()};
}

// Maps the view's kinds to the core's by name, so the two enums may number theirs differently. The
// return after the switch is reached only by a value outside the listed cases.
TimelineKind coreKind(Kind kind) {
    switch (kind) {
        case Kind::tool: return TimelineKind::tool;
        case Kind::shell: return TimelineKind::shell;
        case Kind::edit: return TimelineKind::edit;
        case Kind::message: return TimelineKind::message;
        case Kind::compaction: return TimelineKind::compaction;
        case Kind::permission: return TimelineKind::permission;
        case Kind::reply: return TimelineKind::reply;
        case Kind::error: return TimelineKind::error;
    }
    return TimelineKind::tool;
}

}  // namespace

const std::array<QColor, 6>& demoTints() {
    // Built at the first call, so other static data can use the colours without depending on
    // initialisation order.
    static const std::array<QColor, 6> tints{
        QColor::fromRgbF(0.27f, 0.46f, 0.96f), QColor::fromRgbF(0.95f, 0.55f, 0.18f),
        QColor::fromRgbF(0.52f, 0.36f, 0.95f), QColor::fromRgbF(0.16f, 0.70f, 0.64f),
        QColor::fromRgbF(0.90f, 0.33f, 0.62f), QColor::fromRgbF(0.93f, 0.68f, 0.14f)};
    return tints;
}

const std::vector<Session>& demoSessions() {
    // The lambda runs once, at the first call, so the random ids stay the same for the life of the
    // process.
    static const std::vector<Session> seed = [] {
        const Seed seeds[] = {
            {Agent::codex, "api", "Add rate limiting", SessionStatus::needsPermission, 1, 4,
             "npm install express-rate-limit", nullptr,
             {{Kind::permission, "Asked to run npm install express-rate-limit", "now"},
              {Kind::edit, "Edited src/middleware/limit.ts", "1m"},
              {Kind::tool, "Read src/server.ts", "3m"}}},
            {Agent::cursor, "web", "Pricing page", SessionStatus::waitingReply, 2, 18, nullptr,
             "The pricing page is done, with monthly and lifetime plans. Want me to wire up checkout next?",
             {{Kind::message, "Finished the turn", "now"},
              {Kind::shell, "pnpm build — passed", "2m"},
              {Kind::edit, "Edited app/pricing/page.tsx", "6m"},
              {Kind::compaction, "Context compacted", "11m"}}},
            {Agent::claude, "quillaro", "Refactoring the store", SessionStatus::working, 0, 12, nullptr, nullptr,
             {{Kind::edit, "Editing app/shell/app_store.cpp", "now"},
              {Kind::shell, "cmake --build build — passed", "2m"}}},
            {Agent::antigravity, "docs", "Update API reference", SessionStatus::finished, 3, 34, nullptr,
             "Updated 6 pages and fixed 3 broken links.", {{Kind::message, "Finished the turn", "5m"}}},
            {Agent::codex, "infra", "Fix CI pipeline", SessionStatus::error, 4, 51, nullptr,
             "3 tests failed in deploy.spec.ts.", {{Kind::error, "Tests failed: 3 failing", "9m"}}},
            {Agent::claude, "mobile", "Onboarding copy", SessionStatus::idle, 5, 95, nullptr, nullptr, {}},
        };
        std::vector<Session> chats;
        // The order of the rows becomes the order of the chats.
        for (const Seed& s : seeds) chats.push_back(demoChat(s));
        return chats;
    }();
    return seed;
}

bool decideDemo(Session& chat, bool allow) {
    if (!chat.command) return false;
    // Put together before the reset below, because it reads the command that the reset removes.
    const QString said = (allow ? QStringLiteral("You allowed ") : QStringLiteral("You denied ")) + *chat.command;
    chat.timeline.insert(chat.timeline.begin(), storeEntry(Kind::permission, said));
    chat.status = allow ? SessionStatus::working : SessionStatus::waitingReply;
    // With the command gone, a second answer to the same request returns false and adds no second
    // entry.
    chat.command.reset();
    if (!allow) chat.lastMessage = deniedAnswer;
    return true;
}

void replyDemo(Session& chat, const QString& text) {
    chat.timeline.insert(chat.timeline.begin(), storeEntry(Kind::reply, QStringLiteral("You: ") + text));
    chat.status = SessionStatus::working;
    // The message just answered is dropped, so the working chat no longer shows it as its latest.
    chat.lastMessage.reset();
}

ContextSource demoHandoffSource(const Session& chat, Date now) {
    ContextSource source;
    source.agent = kindOf(chat.agent);
    source.sessionId = chat.id.uuidString();
    source.title = chat.title.toStdString();
    // Minutes become seconds: a chat started 34 minutes ago gets a start 2040 seconds before now.
    source.startedAt = now - chat.startedMinutesAgo * 60.0;
    source.lastActivityAt = now;
    // Entries hold their age only as display text such as "3m", so they are all stamped with now,
    // and their sequence is carried by the order alone.
    for (auto entry = chat.timeline.rbegin(); entry != chat.timeline.rend(); ++entry)
        source.observed.push_back({UUID::random(), now, source.agent, source.sessionId, chat.project.toStdString(),
                                   coreKind(entry->kind), entry->text.toStdString(), std::nullopt});
    if (chat.lastMessage) source.lastMessage = chat.lastMessage->toStdString();
    source.hadError = chat.status == SessionStatus::error;
    return source;
}

}  // namespace quillaro::app
