/*
 * Derives what the popup shows from the model and the intro's phase, keeping nothing between
 * calls. One test, ring open or searching, underlies the ring's reveal, the rail and the
 * no-matches text, which also wait for the intro's reveal. The scope chip yields to the rail, and
 * the avatar slot follows the bar as it grows.
 */
#include "app/popup/popup_layer_rules.h"

#include "app/look/palette.h"
#include "app/popup/intro_look.h"
#include "app/popup/spotlight_layout.h"

namespace quillaro::app::PopupLayerRules {

namespace {
bool handoffOff(PopupModel& model) { return model.handoff().phase() == HandoffModel::Phase::off; }
}  // namespace

bool ringShown(PopupModel& model) { return model.expanded() || model.searching(); }

double ringReveal(PopupModel& model, IntroPhase phase) {
    return ringShown(model) && IntroLook::revealed(phase) ? 1 : 0;
}

bool railVisible(PopupModel& model, IntroPhase phase) {
    if (!ringShown(model) || !IntroLook::revealed(phase) || !handoffOff(model)) return false;
    if (model.permission() || model.newChat()) return false;
    // A search on the collapsed ring hides the rail.
    if (model.searching() && !model.expanded()) return false;
    return model.railAgents().size() > 1;
}

bool scopeChipShown(PopupModel& model, IntroPhase phase) {
    // The chip stands in where the rail is absent, for instance when railAgents() holds a single
    // agent; asking railVisible() keeps the two from showing together.
    return model.scopedAgent() && model.expanded() && IntroLook::revealed(phase) && !railVisible(model, phase);
}

bool noMatchesShown(PopupModel& model, IntroPhase phase) {
    // A new chat's first message is no search.
    return ringShown(model) && IntroLook::revealed(phase) && !model.newChat() && model.entries().empty();
}

bool targetFaceShown(PopupModel& model, IntroPhase phase) {
    return model.targetEntry() && model.expanded() && IntroLook::settled(phase);
}

// While moving on, an empty query hides the field but a typed one keeps it; a hand-off hides it
// either way.
bool fieldShown(PopupModel& model) {
    // Moving on from an answer, an empty field would show its placeholder
    // where the next request is about to come.
    return (!model.permission() || model.typingOverRequest()) && (!model.movingOn() || !model.query().isEmpty()) &&
           handoffOff(model);
}

// Only the bottom edge moves: a growth of 20 lowers the bar's centre by 10.
QRectF barRect(PopupModel& model) { return SpotlightLayout::bar.adjusted(0, 0, 0, model.barGrowth()); }
QRectF avatarRect(PopupModel& model) { return SpotlightLayout::avatarSlot(barRect(model)); }

QColor accentColor(PopupModel& model, const SpotTheme& theme) {
    switch (model.accent()) {
        case PopupAccent::copied: return Palette::green();
        case PopupAccent::handoffChat:
            // Without a session there is no tint to take, so the border colour stands in.
            return model.handoff().session() ? model.handoff().session()->tint : theme.cardBorder();
        case PopupAccent::risky: return Palette::red();
        case PopupAccent::permission: return Palette::amber();
        case PopupAccent::reply: return Palette::blue();
        case PopupAccent::neutral: break;
    }
    return theme.cardBorder();
}

}  // namespace quillaro::app::PopupLayerRules
