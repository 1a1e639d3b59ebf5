/*
 * Gives the card's buttons their actions on the model and keeps the views in step through a single
 * refresh step. That step runs once at the end of the binding, for the state the model is already
 * in, and then on each changed signal.
 */
#include "app/popup/handoff_binding.h"

#include <QPointer>

#include "app/popup/handoff_card.h"
#include "app/popup/handoff_effects.h"
#include "app/popup/handoff_status_row.h"
#include "app/popup/popup_model.h"

namespace quillaro::app {

void bindHandoffViews(PopupModel& model, HandoffStatusRow* statusRow, HandoffCard* card, HandoffEffects* effects) {
    if (card) {
        card->onCopy = [&model](bool full) { model.handoff().copy(full); };
        card->onSave = [&model] { model.handoffSave(); };
        card->onOpen = [&model](Agent agent) { model.handoffOpen(agent); };
        card->onClose = [&model] { model.handoff().cancel(); };
    }
    // Views may go before the model does.
    const auto refresh = [&model, statusRow = QPointer(statusRow), card = QPointer(card), effects = QPointer(effects)] {
        const HandoffModel& handoff = model.handoff();
        const bool on = handoff.phase() != HandoffModel::Phase::off;
        // Refreshed before they show, so they never show a stale frame.
        if (statusRow) {
            statusRow->refresh();
            statusRow->setVisible(on);
        }
        if (effects) {
            effects->refresh();
            effects->setVisible(on);
        }
        if (card) {
            // Agents first: the card builds their chips here, and its refresh then lays the row
            // out with the copied state it reads.
            card->setOtherAgents(model.otherAgents());
            card->refresh();
            card->setVisible(handoff.isReady());
        }
    };
    // The model is also the connection's context, so the connection ends together with the
    // reference the step holds.
    QObject::connect(&model, &PopupModel::changed, &model, refresh);
    refresh();
}

}  // namespace quillaro::app
