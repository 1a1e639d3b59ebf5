/*
 * Stores the reported limits with the time of recording, and later turns them into windows as seen
 * from the reading time. Reset times are kept in the file as they came and become seconds
 * remaining only on reading, so one record gives smaller values as time passes. A window drops out
 * once its reset is past or, without a reset time, once the record is too old.
 */
#include "core/records/status_line_recorder.h"

#include "core/base/file_io.h"
#include "core/base/iso8601.h"
#include "core/base/system_log.h"

namespace quillaro {
namespace {

// A record without reset times says nothing after this long.
constexpr double kUndatedRecordLifetime = 3600;
// "resets_at" numbers above this count milliseconds.
constexpr double kMillisecondsThreshold = 1e10;

// Takes a number or a date text; 1700000000000 is over the threshold and becomes 1700000000
// seconds.
std::optional<Date> resetTime(const JSONValue* resetsAt) {
    if (!resetsAt) return std::nullopt;
    if (auto number = resetsAt->doubleValue())
        return *number > kMillisecondsThreshold ? *number / 1000 : *number;
    if (auto* text = resetsAt->stringValue()) return parseInternetDateTime(*text, FractionalSeconds::forbidden);
    return std::nullopt;
}

std::optional<StatusLineRecorder::Window> window(const JSONValue* member, Date now, double age) {
    if (!member || !member->isObject()) return std::nullopt;
    std::optional<double> percent;
    if (auto* used = member->get("used_percentage")) percent = used->doubleValue();
    // "utilization" is asked only when "used_percentage" is missing or not a number.
    if (!percent)
        if (auto* utilization = member->get("utilization")) percent = utilization->doubleValue();
    if (!percent) return std::nullopt;
    // With a reset time the record's age does not matter: a reset at 1600 read at 1000 gives 600
    // seconds, and read at 1601 gives no window. A time that cannot be read counts as none.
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
    // Folder and file are for the owner alone. The write is tried only once the folder is there,
    // and either failure ends in the one log line below.
    Status saved = makeDirectories(file.parent_path(), 0700);
    if (saved) saved = writeFileAtomically(file, record.written(), 0600);
    // The agent's status line goes on; only the limits shown are older.
    if (!saved) logToSystem("could not save the rate limits in " + file.filename().string() + ": " + saved.error().message);
}

std::optional<StatusLineRecorder::Limits> StatusLineRecorder::read(const std::filesystem::path& file, Date now) {
    auto data = readFile(file);
    if (!data.ok()) return std::nullopt;
    auto parsed = JSONValue::parseData(*data);
    if (!parsed.ok() || !parsed->isObject()) return std::nullopt;
    const JSONValue* at = parsed->get("at");
    const JSONValue* limits = parsed->get("rate_limits");
    std::optional<double> recordedAt = at ? at->doubleValue() : std::nullopt;
    if (!recordedAt || !limits || !limits->isObject()) return std::nullopt;
    double age = now - *recordedAt;
    Limits result{window(limits->get("five_hour"), now, age), window(limits->get("seven_day"), now, age)};
    // One window is enough for a result; a caller never receives limits with both absent.
    if (!result.fiveHour && !result.sevenDay) return std::nullopt;
    return result;
}

}  // namespace quillaro
