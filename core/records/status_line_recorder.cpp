#include "core/records/status_line_recorder.h"

#include <charconv>
#include <string_view>

#include "core/base/file_io.h"

namespace quillaro {
namespace {

// A record without reset times says nothing after this long.
constexpr double kUndatedRecordLifetime = 3600;
// "resets_at" numbers above this count milliseconds.
constexpr double kMillisecondsThreshold = 1e10;

// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool digits(std::string_view text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return std::from_chars(text.data() + at, text.data() + at + count, out).ec == std::errc();
}

// An internet date-time: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM"/"-HH:MM";
// fractional seconds are not accepted.
std::optional<Date> parseInternetDate(std::string_view text) {
    int year, month, day, hour, minute, second;
    if (text.size() < 20 || !digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) ||
        text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] || (month == 2 && day == 29 && !leap) ||
        hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    int offset = 0;
    std::string_view zone = text.substr(19);
    if (zone != "Z") {
        int zoneHours, zoneMinutes;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !digits(zone, 1, 2, zoneHours) ||
            zone[3] != ':' || !digits(zone, 4, 2, zoneMinutes) || zoneHours > 23 || zoneMinutes > 59)
            return std::nullopt;
        offset = (zoneHours * 60 + zoneMinutes) * 60 * (zone[0] == '-' ? -1 : 1);
    }
    int64_t seconds = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                      hour * 3600 + minute * 60 + second;
    return static_cast<Date>(seconds - offset);
}

std::optional<Date> resetTime(const JSONValue* resetsAt) {
    if (!resetsAt) return std::nullopt;
    if (auto number = resetsAt->doubleValue())
        return *number > kMillisecondsThreshold ? *number / 1000 : *number;
    if (auto* text = resetsAt->stringValue()) return parseInternetDate(*text);
    return std::nullopt;
}

std::optional<StatusLineRecorder::Window> window(const JSONValue* member, Date now, double age) {
    if (!member || !member->isObject()) return std::nullopt;
    std::optional<double> percent;
    if (auto* used = member->get("used_percentage")) percent = used->doubleValue();
    if (!percent)
        if (auto* utilization = member->get("utilization")) percent = utilization->doubleValue();
    if (!percent) return std::nullopt;
    if (auto reset = resetTime(member->get("resets_at"))) {
        double resetsIn = *reset - now;
        if (resetsIn < 0) return std::nullopt;  // the window has reset since
        return StatusLineRecorder::Window{*percent, resetsIn};
    }
    if (age > kUndatedRecordLifetime) return std::nullopt;
    return StatusLineRecorder::Window{*percent, std::nullopt};
}

}  // namespace

void StatusLineRecorder::record(const JSONValue& payload, const std::filesystem::path& file, Date now) {
    const JSONValue* limits = payload.get("rate_limits");
    if (!limits || !limits->isObject() || limits->objectPairs()->empty()) return;
    JSONValue record = JSONValue::object();
    record.set("at", JSONValue::real(now));
    record.set("rate_limits", *limits);
    (void)makeDirectories(file.parent_path(), 0700);
    (void)writeFileAtomically(file, record.written(), 0600);
}

std::optional<StatusLineRecorder::Limits> StatusLineRecorder::read(const std::filesystem::path& file, Date now) {
    auto data = readFile(file);
    if (!data.ok()) return std::nullopt;
    auto parsed = JSONValue::parseData(*data);
    if (!parsed.ok() || !parsed->isObject()) return std::nullopt;
    const JSONValue* at = parsed->get("at");
    const JSONValue* limits = parsed->get("rate_limits");
    if (!at || !at->isNumber() || !limits || !limits->isObject()) return std::nullopt;
    double age = now - *at->doubleValue();
    Limits result{window(limits->get("five_hour"), now, age), window(limits->get("seven_day"), now, age)};
    if (!result.fiveHour && !result.sevenDay) return std::nullopt;
    return result;
}

}  // namespace quillaro
