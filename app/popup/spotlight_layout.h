// Where the spotlight canvas places its layers, worked out from the bar, the
// arrow square beside it and the avatar slot (WindowPlacement), and the texts
// of the small controls laid on it.
#pragma once

#include <QPointF>
#include <QString>

#include "app/store/view_types.h"
#include "app/windows/window_placement.h"

namespace quillaro::app::SpotlightLayout {

inline constexpr QSizeF canvas = WindowPlacement::spotlightSize;
inline constexpr QRectF bar = WindowPlacement::spotlightBar;
inline constexpr QRectF arrow = WindowPlacement::spotlightArrow;
inline constexpr QRectF avatar = WindowPlacement::spotlightAvatar;
// Cards hang this far below the bar.
inline constexpr double cardGap = 12.6;

// Layer centres.
QPointF railCentre();
QPointF scopeChipCentre();
QPointF noMatchesCentre();
// The continue card's top stays `cardGap` under the bar when its explanation
// takes more lines than the usual two.
QPointF continueCardCentre(double cardHeight);
// A toast taller than one line by `extraHeight` grows upward: its bottom
// keeps clear of the bar.
QPointF toastCentre(double extraHeight = 0);
QPointF replyCardCentre();
// The grip and the mascot's slot stand in the middle of the bar as shown,
// taller for a longer permission request.
QPointF gripCentre(const QRectF& shownBar);
QRectF avatarSlot(const QRectF& shownBar);
// The new-chat card and the request card hang `cardGap` below the bar
// whatever their rows: the centre comes from the height the card paints.
QPointF hangingCardCentre(double cardHeight);
// The hand-off card grows with its rows (at least one row's height).
QPointF handoffCardCentre(int rows);
// Where a chat's own window grows from: the front face's square, right of the arrow.
QRectF chatWindowOrigin();

// The scope chip's label: the ring lists at most 12 chats of one agent.
QString scopeChipText(Agent agent, int chatsInScope);
inline const QString scopeChipHelp = QStringLiteral("Back to all agents (←)");
inline const QString noMatchesText = QStringLiteral("No sessions match");

}  // namespace quillaro::app::SpotlightLayout
