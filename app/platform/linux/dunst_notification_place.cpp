/*
 * Works out which corner dunst's notifications sit in and how far from it, from a list of
 * configuration folders or one given file. Control runs from read() through files(), which picks
 * the paths, and IniSettings::readFile(), which loads them, to in(), which lets later texts
 * override earlier ones and then parses the strings that are left. The number, offset and geometry
 * parsers answer text they cannot read with an absent value, which travels up to read(), where the
 * default takes its place. Nothing is kept between calls.
 */
#include "app/platform/linux/dunst_notification_place.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "app/platform/linux/ini_settings.h"
#include "core/base/system_log.h"

namespace quillaro::app::DunstNotificationPlace {

namespace {

using C = NotificationCorner;

// Also the starting point of in(): settings with only an origin keep the 10 by 50 offset, and
// those with only an offset keep the top right.
const NotificationPlace kDefault{C::topRight, {10, 50}};
// Drop-ins read at most: a folder of more is not a user's.
constexpr size_t kMostDropIns = 64;

// The names are in lower case because in() lowers the origin before it compares; an entry with a
// capital would not match.
const std::array<std::pair<const char*, C>, 9> kOrigins{{
    {"top-left", C::topLeft},
    {"top-center", C::top},
    {"top-right", C::topRight},
    {"bottom-left", C::bottomLeft},
    {"bottom-center", C::bottom},
    {"bottom-right", C::bottomRight},
    {"left-center", C::left},
    {"center", C::centre},
    {"right-center", C::right},
}};

// A value as dunst reads it: a quoted one whole, another up to a comment.
QByteArray valueOf(const QByteArray& raw) {
    // Inside quotes '#' and ';' belong to the value: "a#b" followed by ; c gives a#b. Without a
    // closing quote all the rest is taken, marks included.
    if (raw.startsWith('"')) {
        const qsizetype close = raw.indexOf('"', 1);
        return close < 0 ? raw.mid(1) : raw.mid(1, close - 1);
    }
    // Starting at the full size keeps a value without a mark whole. The earlier mark wins, so
    // 10x50 ; a # b is cut at the ';' and trimmed to 10x50.
    qsizetype comment = raw.size();
    for (char mark : {'#', ';'})
        if (const qsizetype at = raw.indexOf(mark); at >= 0) comment = std::min(comment, at);
    return raw.left(comment).trimmed();
}

// A whole number at the front of `text`, taken off it.
std::optional<int> number(QByteArray& text) {
    int value = 0;
    // from_chars takes a leading '-' but neither '+' nor a space, so callers strip those first. It
    // stops at the first character it cannot use: "10x50" gives 10 and leaves "x50".
    const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), value);
    // A number too large for int arrives as an error, like text without digits. The return comes
    // before the removal, so a refused `text` is left unchanged.
    if (error != std::errc() || std::abs(value) > 100000) return std::nullopt;
    text.remove(0, end - text.constData());
    return value;
}

// "10x50", or "(10, 50)": from the sides, in pixels; a negative one puts
// the notifications off the screen, where they are nowhere near.
std::optional<QPointF> offsetOf(QByteArray text) {
    const bool parenthesised = text.startsWith('(');
    if (parenthesised) {
        if (!text.endsWith(')')) return std::nullopt;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    const auto x = number(text);
    text = text.trimmed();
    // The separator must fit the form: "10,50" and "(10x50)" are both refused.
    if (!x || !text.startsWith(parenthesised ? ',' : 'x')) return std::nullopt;
    text = text.mid(1).trimmed();
    const auto y = number(text);
    // Anything after the second number refuses the whole value, so "10x50px" is not read as 10 by
    // 50.
    if (!y || !text.trimmed().isEmpty()) return std::nullopt;
    // A negative distance is raised to 0, not refused: "-20x50" gives 0 across and 50 down.
    return QPointF(std::max(*x, 0), std::max(*y, 0));
}

// An X geometry, "[=][W[xH]][{+-}X{+-}Y]": a negative X counts from the
// right, a negative Y from the bottom.
std::optional<NotificationPlace> geometryOf(QByteArray text) {
    if (text.startsWith('=')) text.remove(0, 1);
    // A sign that does not occur counts as the end of the text, so the size is all that stands
    // before the first sign: "300x5-30+20" splits into "300x5" and "-30+20".
    const qsizetype sign = std::min(text.indexOf('+') < 0 ? text.size() : text.indexOf('+'),
                                    text.indexOf('-') < 0 ? text.size() : text.indexOf('-'));
    // Only the characters of the size are checked; its numbers are dropped, as the place depends
    // on the position alone. The cast keeps isdigit defined for bytes above 127.
    for (char c : text.left(sign))
        if (!std::isdigit(uchar(c)) && c != 'x' && c != 'X') return std::nullopt;
    QByteArray position = text.mid(sign);
    if (position.isEmpty()) return NotificationPlace{C::topLeft, {}};
    // The side is kept apart from the distance because "-0" and "+0" are opposite edges, which an
    // int alone could not tell apart.
    std::array<std::pair<bool, int>, 2> at{};  // from the far side, how far
    for (auto& [far, distance] : at) {
        if (position.isEmpty() || (position[0] != '+' && position[0] != '-')) return std::nullopt;
        far = position[0] == '-';
        position.remove(0, 1);
        const auto value = number(position);
        // The sign is already off, so a negative number here means a doubled one, as in "+-5".
        if (!value || *value < 0) return std::nullopt;
        distance = *value;
    }
    if (!position.isEmpty()) return std::nullopt;
    // "-30+20" becomes {true, 30} and {false, 20}: the top right corner, 30 in and 20 down.
    const bool right = at[0].first, bottom = at[1].first;
    const C corner = bottom ? (right ? C::bottomRight : C::bottomLeft) : (right ? C::topRight : C::topLeft);
    return NotificationPlace{corner, QPointF(at[0].second, at[1].second)};
}

}  // namespace

// The search starts at the second word, since the first is the program; an empty command line
// gives an empty range. Without a usable name the result is absent, and files() then searches the
// folders.
std::optional<std::filesystem::path> givenFile(const std::vector<std::string>& arguments,
                                               const std::filesystem::path& started) {
    // The first of either option names it; dunst does not start without the name.
    const auto option = std::find_if(arguments.begin() + std::min<size_t>(1, arguments.size()), arguments.end(),
                                     [](const std::string& word) { return word == "-conf" || word == "-config"; });
    // The order matters: `option + 1` may be formed only when `option` is not the end, and
    // option[1] read only when a word follows.
    if (option == arguments.end() || option + 1 == arguments.end() || option[1].empty()) return std::nullopt;
    const std::string& name = option[1];
    if (name.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return std::nullopt;
        // The slash goes with the "~", because joining a path that starts with one would discard
        // the home folder.
        return std::filesystem::path(home) / name.substr(2);
    }
    return started / name;  // a whole path stays as it is
}

// Folders are not merged: the first with a dunstrc ends the search, and drop-ins beside no dunstrc
// are passed over. The list is empty when no folder has one, which in() turns into the default.
std::vector<std::filesystem::path> files(const std::vector<std::filesystem::path>& folders,
                                         const std::optional<std::filesystem::path>& given) {
    if (given) return {*given};
    std::error_code ignored;
    for (const auto& folder : folders) {
        const auto base = folder / "dunst" / "dunstrc";
        if (!std::filesystem::exists(base, ignored)) continue;
        std::vector<std::filesystem::path> read{base};
        std::vector<std::filesystem::path> dropIns;
        // A missing drop-in folder sets `ignored` and the loop does not start. The error_code
        // forms keep an unreadable folder from throwing.
        for (std::filesystem::directory_iterator entry(folder / "dunst" / "dunstrc.d", ignored), end;
             !ignored && entry != end && dropIns.size() < kMostDropIns; entry.increment(ignored))
            if (entry->path().extension() == ".conf") dropIns.push_back(entry->path());
        // A directory lists its entries in no set order; sorting decides which drop-in comes last
        // and so wins in in().
        std::sort(dropIns.begin(), dropIns.end());
        read.insert(read.end(), dropIns.begin(), dropIns.end());
        return read;
    }
    return {};
}

std::vector<std::filesystem::path> followed(const std::vector<std::filesystem::path>& folders,
                                            const std::optional<std::filesystem::path>& given) {
    if (given) return {*given, given->parent_path()};
    std::vector<std::filesystem::path> paths = files(folders);
    // Folders without a dunstrc are included too, since one made later in a more important folder
    // changes what files() returns.
    for (const auto& folder : folders)
        paths.insert(paths.end(), {folder, folder / "dunst", folder / "dunst" / "dunstrc.d"});
    return paths;
}

std::optional<NotificationPlace> in(const std::vector<QByteArray>& texts) {
    // Shared by all the texts, so the last setting of each key wins, and an origin from dunstrc
    // combines with an offset from a drop-in.
    std::optional<QByteArray> origin, offset, geometry;
    for (const QByteArray& text : texts)
        IniSettings::forEach(text, [&](const IniSettings::Setting& setting) {
            if (setting.group != "[global]") return;
            if (setting.key == "origin") origin = valueOf(setting.value);
            else if (setting.key == "offset") offset = valueOf(setting.value);
            else if (setting.key == "geometry") geometry = valueOf(setting.value);
        });
    // Versions that read "origin" and "offset" left "geometry" behind.
    if (!origin && !offset && geometry) return geometryOf(*geometry);
    NotificationPlace place = kDefault;
    if (origin) {
        const auto named = std::find_if(kOrigins.begin(), kOrigins.end(),
                                        [&](const auto& known) { return origin->toLower() == known.first; });
        // An unknown origin refuses the whole place, even if the offset could be read.
        if (named == kOrigins.end()) return std::nullopt;
        place.corner = named->second;
    }
    if (offset) {
        const auto read = offsetOf(*offset);
        if (!read) return std::nullopt;
        place.offset = *read;
    }
    return place;
}

NotificationPlace read(const std::vector<std::filesystem::path>& folders,
                       const std::optional<std::filesystem::path>& given) {
    std::vector<QByteArray> texts;
    // A file without a readable text is skipped and the others still count.
    for (const auto& file : files(folders, given))
        if (auto text = IniSettings::readFile(file)) texts.push_back(std::move(*text));
    if (auto place = in(texts)) return *place;
    logToSystem("dunst's settings name a place for its notifications that is not understood: the top right is kept clear");
    return kDefault;
}

}  // namespace quillaro::app::DunstNotificationPlace
