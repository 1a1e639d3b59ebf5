/*
 * Turns the list of chats into the entries a ring shows, one per chat or one per agent. A search
 * that is not expanded comes first, then a scope whose agent still has chats, then the plain list,
 * which becomes a list of agents once there are enough chats. Nothing is kept between calls, and
 * the order of the chats passed in decides the order of the entries.
 */
#include "app/popup/dial_entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/text.h"

namespace quillaro::app {

DialEntry DialEntry::chat(const Session& chat) {
    DialEntry entry;
    entry.id = QString::fromStdString(chat.id.uuidString());
    entry.agent = chat.agent;
    entry.tint = chat.tint;
    entry.mood = moodOf(chat.status);
    entry.status = chat.status;
    entry.count = 1;
    entry.needing = needsYou(chat.status) ? 1 : 0;
    entry.target = chat;
    return entry;
}

// Picks the chat that stands for the agent: the preferred one if it is in the list, else the first
// that needs the user, else the first with an error, else the first. For idle, error and waiting
// chats in that order, the third is taken. An empty list would make the last fallback dereference
// end().
DialEntry DialEntry::agentEntry(Agent agent, const std::vector<Session>& chats, const std::optional<UUID>& prefer) {
    auto first = [&](auto test) { return std::find_if(chats.begin(), chats.end(), test); };
    auto target = chats.end();
    if (prefer) target = first([&](const Session& s) { return s.id == *prefer; });
    if (target == chats.end()) target = first([](const Session& s) { return needsYou(s.status); });
    if (target == chats.end()) target = first([](const Session& s) { return s.status == SessionStatus::error; });
    if (target == chats.end()) target = chats.begin();

    // Tint, mood and status stay those of the chosen chat; the id and the counts are replaced by
    // the agent's.
    DialEntry entry = chat(*target);
    entry.id = QStringLiteral("agent-") + displayName(agent);
    entry.agent = agent;
    entry.count = static_cast<int>(chats.size());
    entry.needing = static_cast<int>(std::count_if(chats.begin(), chats.end(), [](const Session& s) { return needsYou(s.status); }));
    entry.isAgent = true;
    return entry;
}

namespace Ring {
namespace {

QString trimmedSpacesAndTabs(const QString& text) {
    return QString::fromStdString(std::string(trimmedSpaces(text.toStdString())));
}

std::vector<Session> ofAgent(const std::vector<Session>& chats, Agent agent) {
    std::vector<Session> out;
    std::copy_if(chats.begin(), chats.end(), std::back_inserter(out), [&](const Session& s) { return s.agent == agent; });
    return out;
}

std::vector<DialEntry> chatEntries(const std::vector<Session>& chats, size_t cap) {
    std::vector<DialEntry> out;
    for (const Session& chat : chats) {
        if (out.size() == cap) break;
        out.push_back(DialEntry::chat(chat));
    }
    return out;
}

bool isAscii(QStringView text) {
    // Four letters at a time: every text of every chat is looked at on each key.
    const char16_t* at = text.utf16();
    qsizetype left = text.size();
    for (; left >= 4; at += 4, left -= 4) {
        quint64 four;
        std::memcpy(&four, at, sizeof four);
        // The mask covers every bit above 0x7f in each of the four units, so é (0x00e9) is caught
        // by its 0x80 bit. It is the same for each unit, so byte order does not matter.
        if (four & 0xff80'ff80'ff80'ff80ull) return false;
    }
    return std::all_of(at, at + left, [](char16_t c) { return c < 0x80; });
}

// The query, lower-cased, as every chat's texts are matched against it on
// each key typed.
struct LoweredQuery {
    QString text;
    bool ascii;
};

// Whether `text`, lower-cased, holds the query. An ASCII text, where
// lower-casing is folding, is matched in place: a lower-cased copy of every
// chat's title and folder on each key costs more than the search itself.
bool holds(const QString& text, const LoweredQuery& q) {
    // Even an ASCII query needs the lowered copy here: the Kelvin sign, U+212A, lower-cases to a
    // plain k.
    if (!isAscii(text)) return text.toLower().contains(q.text);
    // Lower-cased, an ASCII text stays ASCII.
    return q.ascii && text.contains(q.text, Qt::CaseInsensitive);
}

bool matches(const Session& chat, const LoweredQuery& q) {
    return holds(chat.title, q) || holds(chat.project, q) || holds(displayName(chat.agent), q) ||
           holds(statusLabel(chat.status), q);
}

}  // namespace

std::vector<Session> ordered(const std::vector<Session>& sessions) {
    std::vector<Session> out;
    // One pass per group keeps the given order within it. A status has to belong to exactly one
    // group, or its chat would be lost or listed twice. The plus signs turn the lambdas into
    // function pointers, giving the list a single type.
    for (auto group : {+[](SessionStatus s) { return needsYou(s); }, +[](SessionStatus s) { return isActive(s); },
                       +[](SessionStatus s) { return isPast(s); }})
        std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(out),
                     [&](const Session& s) { return group(s.status); });
    return out;
}

bool searching(const QString& query) { return !trimmedSpacesAndTabs(query).isEmpty(); }

std::optional<Agent> scopedAgent(const std::optional<Agent>& scope, const std::vector<Session>& chats) {
    if (!scope) return std::nullopt;
    const bool has = std::any_of(chats.begin(), chats.end(), [&](const Session& s) { return s.agent == *scope; });
    return has ? scope : std::nullopt;
}

std::vector<DialEntry> entries(const std::vector<Session>& chats, const RingQuery& query) {
    if (!query.expanded && searching(query.query)) {
        // Matched on every key typed: the first kCap hits are all it shows,
        // and a chat is copied only into its entry.
        const QString lowered = trimmedSpacesAndTabs(query.query).toLower();
        // ASCII is tested after lower-casing, which can turn a non-ASCII letter into an ASCII one.
        const LoweredQuery q{lowered, isAscii(lowered)};
        std::vector<DialEntry> hits;
        for (auto chat = chats.begin(); chat != chats.end() && hits.size() < size_t(kCap); ++chat)
            if (matches(*chat, q)) hits.push_back(DialEntry::chat(*chat));
        return hits;
    }
    if (auto scoped = scopedAgent(query.scope, chats)) return chatEntries(ofAgent(chats, *scoped), kCap);
    // Five chats are listed one by one, six or more by agent. The cap equals the size here, so
    // nothing is cut.
    if (chats.size() < static_cast<size_t>(kAgentLevelFrom)) return chatEntries(chats, chats.size());
    std::vector<DialEntry> out;
    std::vector<Agent> seen;
    for (const Session& chat : chats) {
        // An agent takes its place from its first chat in the list.
        if (std::find(seen.begin(), seen.end(), chat.agent) != seen.end()) continue;
        seen.push_back(chat.agent);
        out.push_back(DialEntry::agentEntry(chat.agent, ofAgent(chats, chat.agent), query.prefer));
    }
    return out;
}

int selectedIndex(double pos, size_t count) {
    // An empty list must leave here, as count − 1 would wrap around; NaN and infinity give 0 as
    // well.
    if (count == 0 || !std::isfinite(pos)) return 0;
    const double rounded = std::round(std::clamp(pos, -1e9, 1e9));
    // With three entries, 2.5 rounds to 3 and is held at 2, while −0.7 rounds to −1 and is held at
    // 0.
    return static_cast<int>(std::clamp(rounded, 0.0, static_cast<double>(count - 1)));
}

}  // namespace Ring
}  // namespace quillaro::app
