#include "app/popup/spotlight_layout.h"

#include <algorithm>

namespace quillaro::app::SpotlightLayout {

namespace {

QPointF belowBar(double depth) { return {bar.center().x(), bar.bottom() + cardGap + depth}; }

}  // namespace

QPointF railCentre() { return arrow.center() + QPointF(90, 154.8); }
QPointF scopeChipCentre() { return arrow.center() + QPointF(77.4, -109.8); }
QPointF noMatchesCentre() { return arrow.center() + QPointF(108, 0); }
QPointF continueCardCentre(double cardHeight) { return belowBar(std::max(32.4, cardHeight / 2)); }
QPointF toastCentre(double extraHeight) {
    return {bar.center().x(), bar.top() - WindowPlacement::spotlightToastLift - extraHeight / 2};
}
QPointF replyCardCentre() { return belowBar(63.9); }
// 2 nearer the bar's end than 9.9 in: the dots keep that much clear of the
// mascot's slot rather than touching it, and as much inside an accent's
// outline where the bar's end curves away from them.
QPointF gripCentre(const QRectF& shownBar) { return {shownBar.left() + 7.9, shownBar.center().y()}; }

QRectF avatarSlot(const QRectF& shownBar) { return avatar.translated(0, shownBar.center().y() - bar.center().y()); }

QPointF hangingCardCentre(double cardHeight) { return belowBar(cardHeight / 2); }

QPointF handoffCardCentre(int rows) { return belowBar(0.45 * (23 * std::max(rows, 1) + 128)); }

QRectF chatWindowOrigin() {
    constexpr double side = 43.2;
    const QPointF middle = arrow.center() + QPointF(86.4, 0);
    return QRectF(middle - QPointF(side / 2, side / 2), QSizeF(side, side));
}

QString scopeChipText(Agent agent, int chatsInScope) {
    const QString head = displayName(agent) + QStringLiteral(" · ");
    if (chatsInScope >= 13) return head + QStringLiteral("12 of ") + QString::number(chatsInScope);
    return head + QString::number(chatsInScope) +
           (chatsInScope == 1 ? QStringLiteral(" chat") : QStringLiteral(" chats"));
}

}  // namespace quillaro::app::SpotlightLayout
