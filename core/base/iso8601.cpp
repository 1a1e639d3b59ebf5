/*
 * Turns an internet date and time into seconds since 1970 in UTC. One position moves through the
 * text from left to right, and each helper advances it only on a match. Fields are checked for
 * range before the arithmetic, and any text left over refuses the whole.
 */
#include "core/base/iso8601.h"

#include <cmath>
#include <cstdint>

namespace quillaro {
namespace {

// Takes exactly `count` digits, with no sign or space; on failure `pos` and `out` keep their
// values.
bool readDigits(std::string_view text, size_t& pos, size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so that a leap day falls at the end of its year and the month
    // formula needs no leap case.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 counts as year 1969, era 4, year 369 of the era and day 306: 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + doe - 719468;
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<Date> parseInternetDateTime(std::string_view text, FractionalSeconds fraction) {
    size_t pos = 0;
    int year, month, day, hour, minute, second;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') || !readDigits(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
        !expect(text, pos, ':') || !readDigits(text, pos, 2, second))
        return std::nullopt;
    // The month is checked first because daysInMonth uses it as an index. A leap second, written
    // as 60, is refused.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    double fractionValue = 0;
    bool hasFraction = pos < text.size() && text[pos] == '.';
    // A fraction must be present when required and absent when forbidden; neither mode accepts
    // both.
    if (hasFraction != (fraction == FractionalSeconds::required)) return std::nullopt;
    if (hasFraction) {
        ++pos;
        double scale = 0.1;
        size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            fractionValue += (text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        // A point needs at least one digit after it.
        if (pos == start) return std::nullopt;
    }

    int offsetSeconds = 0;
    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == 'Z') {
        ++pos;
    } else if (text[pos] == '+' || text[pos] == '-') {
        int sign = text[pos] == '-' ? -1 : 1;
        ++pos;
        int offsetHours, offsetMinutes;
        if (!readDigits(text, pos, 2, offsetHours)) return std::nullopt;
        if (pos < text.size() && text[pos] == ':') ++pos;
        if (!readDigits(text, pos, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        // "+05:30" gives 19800, which is subtracted below, so 12:00 there becomes 06:30 UTC.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return static_cast<Date>(seconds) + fractionValue;
}

std::optional<Date> parseInternetDateTime(std::string_view text) {
    // The two modes exclude each other, so at most one of these calls succeeds.
    if (auto date = parseInternetDateTime(text, FractionalSeconds::required)) return date;
    return parseInternetDateTime(text, FractionalSeconds::forbidden);
}

}  // namespace quillaro
