/*
 * Turns two counts into coloured text items, amber before green, with a single dimmed item
 * standing in when both are zero, so the list is never empty.
 */
#include "app/panel/header_summary.h"

#include "app/look/palette.h"

namespace quillaro::app {

std::vector<SummaryItem> headerSummary(size_t needYou, size_t working) {
    std::vector<SummaryItem> items;
    // The second argument is the verb's ending: 1 gives "1 needs you", 2 gives "2 need you".
    if (needYou >= 1)
        items.push_back({Palette::amber(), QStringLiteral("%1 need%2 you").arg(needYou).arg(needYou == 1 ? "s" : ""),
                         SummaryItem::Kind::needYou});
    if (working >= 1)
        items.push_back({Palette::green(), QStringLiteral("%1 working").arg(working), SummaryItem::Kind::working});
    if (items.empty()) {
        QColor dim = Palette::muted();
        dim.setAlphaF(0.8f);
        items.push_back({dim, QStringLiteral("All quiet"), SummaryItem::Kind::quiet});
    }
    return items;
}

}  // namespace quillaro::app
