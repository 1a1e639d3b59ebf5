#include "app/popup/popup_row_layers.h"

#include "app/popup/continue_card.h"
#include "app/popup/input_row.h"
#include "app/popup/intro_look.h"
#include "app/popup/new_chat_card.h"
#include "app/popup/permission_row.h"
#include "app/popup/platform_rail.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/popup_layers.h"
#include "app/popup/reply_card.h"
#include "app/popup/spotlight_layout.h"
#include "app/popup/toast_view.h"

namespace quillaro::app {

namespace Rules = PopupLayerRules;

namespace {

bool revealed(const PopupCanvas& canvas) { return IntroLook::revealed(canvas.scene().introPhase()); }
bool handoffOff(PopupModel& model) { return model.handoff().phase() == HandoffModel::Phase::off; }
QPointF barCentre() { return SpotlightLayout::bar.center(); }

// Every layer of these takes the canvas's colour scheme.
template <typename Layer>
void followScheme(PopupCanvas& canvas, Layer* layer) {
    QObject::connect(&canvas, &PopupCanvas::stateChanged, layer, [&canvas, layer] { layer->setScheme(canvas.theme().scheme); });
}

void addInputRow(PopupCanvas& canvas) {
    const PopupScene& scene = canvas.scene();
    auto* row = new InputRow(canvas.model(), scene.thumbnails, nullptr, scene.clock);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, row, [&canvas, row] {
        row->setScheme(canvas.theme().scheme);
        row->setConcealed(!Rules::fieldShown(canvas.model()));
        row->setDragsWindow(IntroLook::settled(canvas.scene().introPhase()), canvas.scene().armDrag);
    });
    // The row stays while concealed, so its text and the keyboard stay with it.
    canvas.addLayer(row, PopupDepth::barContent, barCentre, [&canvas] { return revealed(canvas); });
}

void addPermissionRow(PopupCanvas& canvas) {
    auto* row = new PermissionRow(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, row);
    canvas.addLayer(row, PopupDepth::barContent, barCentre, [&canvas] {
        return revealed(canvas) && canvas.model().permission() && handoffOff(canvas.model());
    });
}

void addRail(PopupCanvas& canvas) {
    auto* rail = new PlatformRail(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, rail);
    canvas.addLayer(rail, PopupDepth::rail, SpotlightLayout::railCentre, [&canvas] {
        return Rules::railVisible(canvas.model(), canvas.scene().introPhase());
    });
}

void addNewChatCard(PopupCanvas& canvas) {
    auto* card = new NewChatCard(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, card);
    canvas.addLayer(
        card, PopupDepth::cards,
        [&canvas] {
            PopupModel& model = canvas.model();
            return SpotlightLayout::newChatCardCentre(int(model.folders().size()), model.signInRowShown());
        },
        [&canvas] { return revealed(canvas) && canvas.model().newChat(); });
}

void addContinueCard(PopupCanvas& canvas) {
    auto* card = new ContinueCard(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, card);
    canvas.addLayer(card, PopupDepth::cards, SpotlightLayout::continueCardCentre,
                    [&canvas] { return revealed(canvas) && canvas.model().continueCardChat(); });
}

void addReplyCard(PopupCanvas& canvas) {
    auto* card = new ReplyCard(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, card);
    canvas.addLayer(card, PopupDepth::cards, SpotlightLayout::replyCardCentre, [&canvas] {
        return revealed(canvas) && canvas.model().replyRequest() && !canvas.model().newChat();
    });
}

void addToast(PopupCanvas& canvas) {
    const NoticeBoard* notices = canvas.scene().notices;
    if (!notices) return;
    auto* toast = new ToastView(*notices);
    followScheme(canvas, toast);
    // A new notice places and shows the toast at once.
    QObject::connect(notices, &NoticeBoard::changed, &canvas, &PopupCanvas::refresh);
    canvas.addLayer(toast, PopupDepth::toast, SpotlightLayout::toastCentre,
                    [&canvas, notices] { return revealed(canvas) && notices->current().has_value(); });
}

}  // namespace

void addPopupRowLayers(PopupCanvas& canvas) {
    addInputRow(canvas);
    addPermissionRow(canvas);
    addRail(canvas);
    addNewChatCard(canvas);
    addContinueCard(canvas);
    addReplyCard(canvas);
    addToast(canvas);
}

}  // namespace quillaro::app
