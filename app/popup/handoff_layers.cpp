/*
 * Builds the three hand-off widgets around the popup model's one HandoffModel and places them on
 * the canvas. Button presses go from the card's callbacks into the model; changes come back
 * through the canvas's stateChanged signal, where one handler passes on the colour scheme and has
 * each widget read the model again. The status row and the effects share one visibility test,
 * while the card answers for itself.
 */
#include "app/popup/handoff_layers.h"

#include "app/popup/handoff_card.h"
#include "app/popup/handoff_effects.h"
#include "app/popup/handoff_status_row.h"
#include "app/popup/input_row.h"
#include "app/popup/intro_look.h"
#include "app/popup/layer_presence.h"
#include "app/popup/popup_canvas.h"
#include "app/popup/popup_layers.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app {

HandoffLayers addHandoffLayers(PopupCanvas& canvas) {
    PopupModel& model = canvas.model();
    HandoffModel& handoff = model.handoff();
    const Clock* clock = canvas.scene().clock;
    // Created without a parent; the canvas takes them over as the layers are added below.
    HandoffLayers layers{new HandoffStatusRow(handoff, nullptr, clock), new HandoffCard(handoff, nullptr, clock),
                         new HandoffEffects(handoff, nullptr, clock)};

    HandoffCard* card = layers.card;
    card->onCopy = [&model](bool full) { model.handoff().copy(full); };
    card->onSave = [&model] { model.handoffSave(); };
    card->onOpen = [&model](Agent agent) { model.handoffOpen(agent); };
    card->onClose = [&model] { model.handoff().cancel(); };

    // With the card as context object, Qt drops this connection when the card is destroyed.
    // `layers` is captured by value because the struct is local to this function.
    QObject::connect(&canvas, &PopupCanvas::stateChanged, card, [&canvas, layers] {
        const ColorScheme scheme = canvas.theme().scheme;
        layers.statusRow->setScheme(scheme);
        layers.statusRow->refresh();
        layers.effects->refresh();
        // isReady() also holds in the copied phase, so the card stays up after a copy.
        layers.card->setPresent(canvas.model().handoff().isReady() && IntroLook::revealed(canvas.scene().introPhase()),
                                canvas.scene().reduceMotion());
        layers.card->setScheme(scheme);
        layers.card->setOtherAgents(canvas.model().otherAgents());
        layers.card->refresh();
    });

    // `handoff` refers to the popup model's own object, so capturing it by reference outlives this
    // call.
    const auto running = [&canvas, &handoff] {
        return handoff.phase() != HandoffModel::Phase::off && IntroLook::revealed(canvas.scene().introPhase());
    };
    // The status row comes and goes fading with the bar's content.
    canvas.addMovingLayer(layers.statusRow, PopupDepth::barContent, [] { return SpotlightLayout::bar.center(); }, running,
                          LayerMotion::both(LayerTransition::fade(), InputRow::concealMotion()));
    // The card decides when it shows: it stays on its way out.
    canvas.addLayer(
        card, PopupDepth::cards, [card] { return SpotlightLayout::handoffCardCentre(card->rowCount()); },
        [card] { return card->onScreen(); });
    canvas.addLayer(layers.effects, PopupDepth::effects, [] { return HandoffEffects::area().center(); }, running);
    canvas.refresh();
    return layers;
}

}  // namespace quillaro::app
