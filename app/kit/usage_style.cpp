/*
 * Turns the figures of a usage record into display texts. Optional figures go through known before
 * rounded makes them integers, and the texts are put together from the results. shortText and
 * detail both prefer the limit's percentage and fall back on token counts without one.
 */
#include "app/kit/usage_style.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillaro::app::UsageStyle {
namespace {

constexpr double kLargest = 1e15;  // well inside a 64-bit integer

std::optional<double> known(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return std::nullopt;
    // Converting a double outside the integer's range is undefined in C++, so the clamp has to
    // come before rounded.
    return std::clamp(*value, -kLargest, kLargest);
}

// Halves away from zero.
int64_t rounded(double value) { return static_cast<int64_t>(std::round(value)); }

}  // namespace

QString tokens(int64_t n) {
    // Millions are rounded to one decimal, thousands are cut: 2,460,000 gives 2.5M, but 45,999
    // gives 45k.
    if (n >= 1'000'000) return QString::number(static_cast<double>(n) / 1'000'000.0, 'f', 1) + QStringLiteral("M");
    if (n < 1'000) return QString::number(n);
    return QString::number(n / 1'000) + QStringLiteral("k");
}

QString shortText(const PlatformUsage& usage) {
    if (auto percent = known(usage.limitPercent)) return QString::number(rounded(*percent)) + QStringLiteral("%");
    return tokens(usage.tokens5h);
}

QString duration(double seconds) {
    // Part minutes are dropped: 3,725 s is 62 minutes, shown as 1h 2m. Times under a minute,
    // negative or not finite come out as 1m.
    const int64_t minutes = std::isfinite(seconds) ? static_cast<int64_t>(std::clamp(seconds, -kLargest, kLargest) / 60) : 0;
    if (minutes < 60) return QString::number(std::max<int64_t>(minutes, 1)) + QStringLiteral("m");
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QString detail(const PlatformUsage& usage, const QString& name) {
    const auto percent = known(usage.limitPercent);
    if (!percent)
        return QStringLiteral("%1 · %2 tokens in the last 5 hours · %3 this week\nThe bar compares with your busiest "
                              "5 hours so far (%4). %1 doesn't share how much quota is left.")
            .arg(name, tokens(usage.tokens5h), tokens(usage.tokens7d), tokens(usage.peak5h));
    QString window = QStringLiteral("current");
    // Whole hours are named as hours, the rest in minutes: 300 gives 5-hour, 90 gives 90-minute.
    if (usage.windowMinutes)
        window = *usage.windowMinutes % 60 == 0 ? QStringLiteral("%1-hour").arg(*usage.windowMinutes / 60)
                                                : QStringLiteral("%1-minute").arg(*usage.windowMinutes);
    QString text = QStringLiteral("%1 · %2% of the %3 limit used").arg(name).arg(rounded(*percent)).arg(window);
    // The reset time and the weekly share are each added only when known, so either can stand
    // without the other.
    if (auto resets = known(usage.resetsIn)) text += QStringLiteral(" · resets in ") + duration(*resets);
    if (auto week = known(usage.weekPercent)) text += QStringLiteral(" · %1% of the weekly limit").arg(rounded(*week));
    return text;
}

}  // namespace quillaro::app::UsageStyle
