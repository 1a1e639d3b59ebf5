/*
 * Turns the list of entries into the chip's words, accent and faces' width. The functions keep no
 * state and read only the list or count they are given. A single entry is described by its agent
 * and project, several by their count and names.
 */
#include "app/windows/chip_item.h"

#include <algorithm>

#include "app/look/palette.h"

namespace quillaro::app {

QString ChipItem::id() const { return QString::fromStdString(sessionID.uuidString()).toUpper(); }

QString chipHeadline(const std::vector<ChipItem>& items) {
    if (items.empty()) return QStringLiteral("An agent needs you");
    if (items.size() > 1) {
        const bool allFinished = std::ranges::all_of(items, &ChipItem::finished);
        // One unfinished entry is enough for "need you": three chats with two finished read "3
        // chats need you".
        return QStringLiteral("%1 chats %2").arg(items.size()).arg(allFinished ? u"finished" : u"need you");
    }
    const ChipItem& item = items.front();
    const QString agent = displayName(item.agent) + QStringLiteral(" \u00B7 ");
    // A note outranks the finished flag and the status, and its wording picks the phrase.
    if (item.note)
        return agent + (item.note->contains(u"question", Qt::CaseInsensitive) ? QStringLiteral("has a question")
                                                                              : QStringLiteral("needs your OK"));
    if (item.finished) return agent + QStringLiteral("finished");
    if (item.status == SessionStatus::needsPermission) return agent + QStringLiteral("needs permission");
    return agent + QStringLiteral("has a question");
}

namespace {

// A title equal to the project would only repeat it, as in "shop · shop".
bool hasOwnTitle(const ChipItem& item) { return !item.title.isEmpty() && item.title != item.project; }

}  // namespace

QString chipSubline(const std::vector<ChipItem>& items) {
    if (items.empty()) return {};
    if (items.size() == 1) {
        const ChipItem& item = items.front();
        return hasOwnTitle(item) ? item.project + QStringLiteral(" \u00B7 ") + item.title : item.project;
    }
    QStringList names;
    for (const auto& item : items) names.append(hasOwnTitle(item) ? item.title : item.project);
    return names.join(QStringLiteral(", "));
}

QColor chipAccent(const std::vector<ChipItem>& items) {
    // The order sets the rank: one permission request outweighs any number of other entries. An
    // empty list matches neither test and gets green.
    if (std::ranges::any_of(items, [](const ChipItem& i) { return i.status == SessionStatus::needsPermission; }))
        return Palette::amber();
    if (std::ranges::any_of(items, [](const ChipItem& i) { return !i.finished; })) return Palette::blue();
    return Palette::green();
}

double chipFacesWidth(size_t count) {
    const size_t shown = std::min(count, kChipFaces);
    // Without this, shown - 1 would wrap around, being unsigned. Two items give 17 + 26 = 43; five
    // are capped at three faces, 34 + 26 = 60.
    if (shown == 0) return kChipFaceSize;
    return static_cast<double>(shown - 1) * kChipFaceStep + kChipFaceSize;
}

}  // namespace quillaro::app
