#include "app/popup/popup_row_layers.h"

#include <optional>

#include "app/kit/animator.h"
#include "app/kit/window_dragger.h"
#include "app/popup/bar_surface.h"
#include "app/popup/continue_card.h"
#include "app/popup/input_row.h"
#include "app/popup/intro_look.h"
#include "app/popup/layer_presence.h"
#include "app/popup/new_chat_card.h"
#include "app/popup/permission_row.h"
#include "app/popup/platform_rail.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/popup_layers.h"
#include "app/popup/reply_card.h"
#include "app/popup/request_card.h"
#include "app/popup/spotlight_layout.h"
#include "app/popup/toast_view.h"

namespace quillaro::app {

namespace Rules = PopupLayerRules;

namespace {

bool revealed(const PopupCanvas& canvas) { return IntroLook::revealed(canvas.scene().introPhase()); }
// The bar's outline is drawn grown: its content may come in.
bool barGrown(const PopupCanvas& canvas) {
    const auto* bar = canvas.findChild<BarSurface*>();
    return revealed(canvas) && (!bar || bar->grown());
}
bool handoffIsOff(PopupModel& model) { return model.handoff().phase() == HandoffModel::Phase::off; }
QPointF barCentre() { return SpotlightLayout::bar.center(); }

// How the rows and cards come and go.
using T = LayerTransition;
const LayerMotion kPermissionMotion = LayerMotion::both(T::scaled(0.98), Animation::easeOut(0.18));
const LayerMotion kRailMotion = LayerMotion::both(T::moved({0, 6}), popupMotion(false));
const LayerMotion kNewChatMotion{T::fade(), T::fade(), Animation::easeOut(0.2).delayed(0.1), Animation::easeOut(0.1)};
// The continue card and the request card drop in from the bar.
const LayerMotion kDropInMotion = LayerMotion::both(T::moved({0, -6}), popupMotion(false));
// The toast grows up from its bottom edge as the notice lands, and only fades as it goes.
const LayerMotion kToastMotion{T::scaled(0.9, {0.5, 1}), T::fade(), Motion::land, Motion::snappy};
const LayerMotion kReplyMotion{T::fade(), T::fade(), Animation::easeOut(0.22).delayed(0.25), Animation::easeOut(0.12)};

// Every layer of these takes the canvas's colour scheme, when it changes:
// the popup's state changes on every key typed, and a layer that takes a
// scheme repaints itself and its buttons whole.
template <typename Layer>
void followScheme(PopupCanvas& canvas, Layer* layer) {
    QObject::connect(&canvas, &PopupCanvas::stateChanged, layer,
                     [&canvas, layer, taken = std::optional<ColorScheme>()]() mutable {
                         const ColorScheme scheme = canvas.theme().scheme;
                         if (taken == scheme) return;
                         taken = scheme;
                         layer->setScheme(scheme);
                     });
}

// The row's text and items fade in once the bar's outline has grown around them.
struct TextFade : QObject {
    TextFade(InputRow* row, const Clock* clock) : QObject(row), animator(new Animator(row, clock)) {}
    Animator* animator;
    AnimatedValue shown;
};

void addInputRow(PopupCanvas& canvas) {
    const PopupScene& scene = canvas.scene();
    auto* row = new InputRow(canvas.model(), scene.thumbnails, nullptr, scene.clock);
    auto* fade = new TextFade(row, scene.clock);
    QObject::connect(fade->animator, &Animator::frame, row,
                     [row, fade] { row->setTextShown(fade->shown.value(fade->animator->now())); });
    // The bar's content waits for the outline's own frames, however late they come.
    if (auto* bar = canvas.findChild<BarSurface*>()) QObject::connect(bar, &BarSurface::grew, &canvas, &PopupCanvas::refresh);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, row, [&canvas, row, fade] {
        const IntroPhase phase = canvas.scene().introPhase();
        const double target = IntroLook::revealProgress(phase);
        if (fade->shown.target() != target) {
            if (canvas.scene().reduceMotion() || target == 0) fade->animator->set(fade->shown, target);
            else if (barGrown(canvas)) fade->animator->animate(fade->shown, target, IntroLook::barContentFade(phase));
        }
        row->setTextShown(fade->shown.value(fade->animator->now()));
        row->setReduceMotion(canvas.scene().reduceMotion());
        row->refresh();
        row->setConcealed(!Rules::fieldShown(canvas.model()));
        row->setDragsWindow(IntroLook::settled(phase), canvas.scene().armDrag);
    });
    followScheme(canvas, row);
    // The row stays while concealed, so its text and the keyboard stay with it.
    canvas.addLayer(row, PopupDepth::barContent, barCentre, [&canvas] { return revealed(canvas); });
}

void addPermissionRow(PopupCanvas& canvas) {
    auto* row = new PermissionRow(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, row);
    // Between its buttons it moves the window, as the rest of the bar does.
    new WindowDragger(row, canvas.scene().armDrag);
    canvas.addMovingLayer(
        row, PopupDepth::barContent, [&canvas] { return Rules::barRect(canvas.model()).center(); },
        [&canvas] {
            PopupModel& model = canvas.model();
            return barGrown(canvas) && model.permission() && !model.typingOverRequest() && handoffIsOff(model);
        },
        kPermissionMotion);
    // A request counts as seen only once the bar shows it (see RequestSight).
    QObject::connect(&canvas, &PopupCanvas::stateChanged, row,
                     [&canvas] { canvas.model().setBarShown(barGrown(canvas)); });
}

void addRequestCard(PopupCanvas& canvas) {
    auto* card = new RequestCard(canvas.model());
    followScheme(canvas, card);
    canvas.addMovingLayer(
        card, PopupDepth::cards, [card] { return SpotlightLayout::hangingCardCentre(card->card().height()); },
        [&canvas] {
            PopupModel& model = canvas.model();
            return revealed(canvas) && model.permission() && model.typingOverRequest() && handoffIsOff(model);
        },
        kDropInMotion);
}

void addRail(PopupCanvas& canvas) {
    auto* rail = new PlatformRail(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, rail);
    canvas.addMovingLayer(
        rail, PopupDepth::rail, SpotlightLayout::railCentre,
        [&canvas] { return Rules::railVisible(canvas.model(), canvas.scene().introPhase()); }, kRailMotion);
}

void addNewChatCard(PopupCanvas& canvas) {
    auto* card = new NewChatCard(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, card);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, card, &NewChatCard::refresh);
    canvas.addMovingLayer(
        card, PopupDepth::cards,
        [card] { return SpotlightLayout::hangingCardCentre(card->card().height()); },
        [&canvas] { return revealed(canvas) && canvas.model().newChat(); }, kNewChatMotion);
}

void addContinueCard(PopupCanvas& canvas) {
    auto* card = new ContinueCard(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, card);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, card, &ContinueCard::refresh);
    canvas.addMovingLayer(
        card, PopupDepth::cards, [card] { return SpotlightLayout::continueCardCentre(card->card().height()); },
        [&canvas] { return revealed(canvas) && canvas.model().continueCardChat().has_value(); }, kDropInMotion);
}

void addReplyCard(PopupCanvas& canvas) {
    auto* card = new ReplyCard(canvas.model(), nullptr, canvas.scene().clock);
    followScheme(canvas, card);
    canvas.addMovingLayer(
        card, PopupDepth::cards, SpotlightLayout::replyCardCentre,
        [&canvas] { return revealed(canvas) && canvas.model().replyRequest() && !canvas.model().newChat(); },
        kReplyMotion);
}

void addToast(PopupCanvas& canvas) {
    const NoticeBoard* notices = canvas.scene().notices;
    if (!notices) return;
    auto* toast = new ToastView(*notices);
    followScheme(canvas, toast);
    // A new notice places and shows the toast at once.
    QObject::connect(notices, &NoticeBoard::changed, &canvas, &PopupCanvas::refresh);
    canvas.addMovingLayer(
        toast, PopupDepth::toast, [toast] { return SpotlightLayout::toastCentre(toast->extraHeight()); },
        [&canvas, notices] { return revealed(canvas) && notices->current().has_value(); }, kToastMotion);
}

}  // namespace

void addPopupRowLayers(PopupCanvas& canvas) {
    addInputRow(canvas);
    addPermissionRow(canvas);
    addRail(canvas);
    addNewChatCard(canvas);
    addContinueCard(canvas);
    addReplyCard(canvas);
    addRequestCard(canvas);
    addToast(canvas);
}

}  // namespace quillaro::app
