// The panel header's one-line summary of what the agents do: "1 needs you" /
// "3 need you" in amber, "<m> working" in green, or a dimmed "All quiet".
#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace quillaro::app {

struct SummaryItem {
    enum class Kind { needYou, working, quiet };
    QColor dot;
    QString text;
    Kind kind = Kind::quiet;
    bool operator==(const SummaryItem&) const = default;
};

std::vector<SummaryItem> headerSummary(size_t needYou, size_t working);

}  // namespace quillaro::app
