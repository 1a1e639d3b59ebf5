// One chat shown in the alert chip, and what the chip says about its items:
// the headline, the subline, the border's accent and the width of its faces.
// The controller makes the items; the chip only reads them.
#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

#include "app/mascot/mascot_mood.h"
#include "app/store/view_types.h"

namespace quillaro::app {

struct ChipItem {
    UUID sessionID;
    Agent agent = Agent::claude;
    QColor tint;
    MascotMood mood = MascotMood::watching;
    SessionStatus status = SessionStatus::waitingReply;  // needsPermission for a permission request
    QString project;
    std::optional<QString> note;  // the alert's title when the alert is informational
    bool finished = false;        // the alert reports the end of a turn
    QString title;                // the chat's title, which tells apart chats of one folder

    // The chat's id in upper-case text.
    QString id() const;
    bool operator==(const ChipItem&) const = default;
};

// One item: "<Agent> · has a question"; several count the chats ("3 chats need you").
QString chipHeadline(const std::vector<ChipItem>& items);
// The chats by name: "shop · Fix the login", or for several their titles.
QString chipSubline(const std::vector<ChipItem>& items);
// Amber when any item asks for permission, blue when any is not finished, else green.
QColor chipAccent(const std::vector<ChipItem>& items);

// The chip draws at most this many faces, each this far right of the one before.
inline constexpr size_t kChipFaces = 3;
inline constexpr double kChipFaceStep = 17;
inline constexpr double kChipFaceSize = 26;
// Width of the overlapping faces of `count` items.
double chipFacesWidth(size_t count);

}  // namespace quillaro::app
