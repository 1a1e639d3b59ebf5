/*
 * Plain functions that turn lists of chats into what is shown, keeping nothing between calls.
 * pointersTo and liveChats give lists of pointers, filtered narrows such a list, and liveSections
 * or dayGroups splits it under titles, each keeping the order it was given. No chat is copied on
 * the way, so the sessions behind the pointers must stay in place for as long as a result is in
 * use. The day titles come from ICU, while Qt decides which calendar day a moment falls on.
 */
#include "app/panel/sessions_filter.h"

#include <QDateTime>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>

#include "app/store/listed_chats.h"

namespace quillaro::app {

QString tabTitle(SessionsTab tab) {
    return tab == SessionsTab::live ? QStringLiteral("Live") : QStringLiteral("History");
}

QString chipLabel(Agent agent) {
    switch (agent) {
        case Agent::claude: return QStringLiteral("CC");
        case Agent::codex: return QStringLiteral("Cx");
        case Agent::cursor: return QStringLiteral("Cu");
        case Agent::antigravity: return QStringLiteral("AG");
    }
    // Reached only by a value outside the four cases. With no default in the switch, a compiler
    // can warn when a new agent has no label.
    return {};
}

namespace {

// Spaces and tabs only: a line break in the query stays part of it.
QString trimmedQuery(const QString& query) {
    // Both ends move inward until they meet a character that is not blank, so "  Ab " becomes
    // "ab". A query of blanks alone becomes empty, and matches then lets it pass every chat of the
    // chosen agent, although narrows still counts it as a search.
    qsizetype begin = 0, end = query.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(query[begin])) ++begin;
    while (end > begin && blank(query[end - 1])) --end;
    return query.mid(begin, end - begin).toLower();
}

}  // namespace

bool SessionsFilter::matches(const Session& chat) const {
    if (agent && chat.agent != *agent) return false;
    const QString q = trimmedQuery(query);
    if (q.isEmpty()) return true;
    // Each text is searched by itself, so a query cannot match across the end of the title and the
    // start of the project.
    for (const QString& text : {chat.title, chat.project, displayName(chat.agent), statusLabel(chat.status)})
        if (text.toLower().contains(q)) return true;
    return false;
}

std::vector<const Session*> filtered(const std::vector<const Session*>& chats, const SessionsFilter& filter) {
    std::vector<const Session*> kept;
    kept.reserve(chats.size());
    for (const Session* chat : chats)
        if (filter.matches(*chat)) kept.push_back(chat);
    return kept;
}

// The pointers lead into `chats` itself: they dangle once that vector is destroyed or reallocates,
// so never pass a temporary whose result is kept.
std::vector<const Session*> pointersTo(const std::vector<Session>& chats) {
    std::vector<const Session*> pointers;
    pointers.reserve(chats.size());
    for (const auto& chat : chats) pointers.push_back(&chat);
    return pointers;
}

std::vector<const Session*> liveChats(const std::vector<Session>& sessions) {
    std::vector<const Session*> live = listedChats(sessions);
    std::erase_if(live, [](const Session* chat) { return chat->status == SessionStatus::ended; });
    return live;
}

int chipCount(const std::vector<const Session*>& list, std::optional<Agent> agent) {
    if (!agent) return static_cast<int>(list.size());
    int count = 0;
    // The comparison adds 1 for a chat of this agent and 0 for another.
    for (const Session* chat : list) count += chat->agent == *agent;
    return count;
}

std::vector<ChatGroup> liveSections(const std::vector<const Session*>& listed) {
    std::vector<ChatGroup> sections{{QStringLiteral("Needs you"), {}},
                                    {QStringLiteral("Working"), {}},
                                    {QStringLiteral("Recent"), {}}};
    for (const Session* chat : listed) {
        // The numbers are positions in `sections` above. Needing the user is tested first and wins
        // over being active; whatever is neither falls to "Recent".
        const size_t section = needsYou(chat->status) ? 0 : isActive(chat->status) ? 1 : 2;
        sections[section].chats.push_back(chat);
    }
    // Empty sections may go only now, since the loop relies on all three being at their fixed
    // positions.
    std::erase_if(sections, [](const ChatGroup& group) { return group.chats.empty(); });
    return sections;
}

namespace {

// Formats dates as the locale writes a day and a short month, with or
// without the year, in one time zone. ICU picks the order and the month's
// abbreviation from the locale's own patterns.
class DayTitles {
public:
    DayTitles(const QTimeZone& zone, const QLocale& locale)
        : locale_(icu::Locale::createCanonical(locale.name().toUtf8().constData())),
          zone_(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.id().toStdString()))) {}

    QString title(Date date, bool withYear) {
        auto& format = withYear ? withYear_ : withoutYear_;
        // Each format is made when first needed and kept for the later titles; the reference makes
        // the assignment fill the member. If ICU fails, the title is empty and the next call tries
        // again.
        if (!format) format = make(withYear ? "yMMMd" : "MMMd");
        if (!format) return {};
        icu::UnicodeString text;
        // Date counts seconds and ICU milliseconds: 86400 becomes 86400000.
        format->format(date * 1000.0, text);
        // Both strings are UTF-16, so the units are copied as they are. The length is passed
        // because ICU's buffer need not end in a null.
        return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> make(const char* skeleton) const {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale_, status));
        if (U_FAILURE(status)) return nullptr;
        // The skeleton only names the wanted fields; the generator gives the locale's order and
        // punctuation, such as "MMM d" for English and "d. MMM" for German.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        if (U_FAILURE(status)) return nullptr;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale_, status);
        if (U_FAILURE(status)) return nullptr;
        // Without this ICU would format in its default zone, and a chat near midnight could get
        // the title of the day next to the one dayIn grouped it under.
        format->setTimeZone(*zone_);
        return format;
    }

    icu::Locale locale_;
    std::unique_ptr<icu::TimeZone> zone_;
    std::unique_ptr<icu::SimpleDateFormat> withoutYear_, withYear_;
};

// The same moment can be two dates: 82800 seconds is 23:00 on 1 January 1970 in UTC, but 01:00 on
// 2 January at UTC+2.
QDate dayIn(Date date, const QTimeZone& zone) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date * 1000.0), zone).date();
}

}  // namespace

std::vector<ChatGroup> dayGroups(const std::vector<const Session*>& chats, Date now, const QTimeZone& zone,
                                 const QLocale& locale) {
    const QDate today = dayIn(now, zone);
    // Steps back by a calendar day, not by 24 hours, as a day on which the clocks change is longer
    // or shorter.
    const QDate yesterday = today.addDays(-1);
    DayTitles titles(zone, locale);
    std::vector<ChatGroup> groups;
    // Keyed by the whole calendar date, so one day of two years never shares a group.
    std::map<QDate, size_t> groupOfDay;
    for (const Session* chat : chats) {
        const Date date = chat->lastActive.value_or(now);
        const QDate day = dayIn(date, zone);
        // A new day is stored with the index its group is about to get; a known day keeps its old
        // index. Days A, B, A give 0, 1 and 0 again, so the third chat joins the first group.
        auto [entry, added] = groupOfDay.try_emplace(day, groups.size());
        if (added) {
            // The relative names are tried before the year: on 1 January, 31 December is
            // "Yesterday", while 30 December is written with its year.
            QString title = day == today       ? QStringLiteral("Today")
                            : day == yesterday ? QStringLiteral("Yesterday")
                                               : titles.title(date, day.year() != today.year());
            groups.push_back({std::move(title), {}});
        }
        groups[entry->second].chats.push_back(chat);
    }
    return groups;
}

std::optional<QString> agoLabel(std::optional<Date> date, Date now) {
    if (!date) return std::nullopt;
    const QString age = agoText(*date, now);
    // "5m" becomes "5m ago", but "now" stands alone. The comparison depends on the exact word
    // agoText returns.
    return age == u"now" ? age : age + QStringLiteral(" ago");
}

EmptyStateText emptyStateFor(SessionsTab tab, const SessionsFilter& filter) {
    // Asked before the tab, so a search without results on the Live tab is not told that all is
    // quiet.
    if (filter.narrows())
        return {QStringLiteral("magnifyingglass"), QStringLiteral("No chats match"),
                QStringLiteral("Try another word, or pick All.")};
    if (tab == SessionsTab::live) return allQuiet();
    return {QStringLiteral("clock"), QStringLiteral("No history yet"),
            QStringLiteral("Chats that have finished or ended are kept here.")};
}

EmptyStateText allQuiet() {
    return {QStringLiteral("moon.zzz"), QStringLiteral("All quiet"),
            QStringLiteral("Start a new chat in Claude Code, Codex, Cursor or Antigravity. It shows up here by "
                           "itself.")};
}

}  // namespace quillaro::app
