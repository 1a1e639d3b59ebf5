#include "app/popup/popup_layers.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "app/kit/window_dragger.h"
#include "app/look/fonts.h"
#include "app/popup/bar_surface.h"
#include "app/popup/chat_actions_row.h"
#include "app/popup/hub_button.h"
#include "app/popup/intro_face.h"
#include "app/popup/intro_look.h"
#include "app/popup/layer_presence.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/popup_row_layers.h"
#include "app/popup/ring_layout.h"
#include "app/popup/ring_view.h"
#include "app/popup/scope_chip.h"
#include "app/popup/spotlight_layout.h"
#include "app/popup/target_faces.h"

namespace quillaro::app {

namespace Rules = PopupLayerRules;

namespace {

IntroPhase phaseOf(const PopupCanvas& canvas) { return canvas.scene().introPhase(); }

// The ring's moving numbers: the position glides unless the wheel moved it,
// the reveal springs open and shut, a level change closes it to its centre
// and reopens it, a selection bumps the selected face. The chat at the front
// shows its actions row in its card; `actions` is how far that row has come in.
struct RingDriver : QObject {
    RingDriver(RingView* ring, const Clock* clock) : QObject(ring), animator(new Animator(ring, clock)) {}
    Animator* animator;
    AnimatedValue pos, reveal, swap{1}, pop, actions;
    int pops = 0, levels = 0;
    bool started = false;
    std::vector<DialEntry> entries;
    std::optional<int> actionsIndex;  // kept while the row leaves
};

// The entry whose actions row is due at this position: a chat at the front
// of a ring that has all but opened. The row has a fade of its own, so it
// waits for the card it sits in to be opaque rather than show through it.
std::optional<int> actionsEntry(const std::vector<DialEntry>& entries, double pos, double reveal) {
    if (entries.empty()) return std::nullopt;
    const int front = std::clamp(int(std::lround(pos)), 0, int(entries.size()) - 1);
    if (entries[size_t(front)].isAgent || 1 - std::abs(front - pos) <= RingLayout::actionsCloseness) return std::nullopt;
    const auto item = RingLayout::item(front, int(entries.size()), pos, reveal);
    if (!item || item->reveal < 0.95) return std::nullopt;
    return front;
}

void addRing(PopupCanvas& canvas) {
    const PopupScene& scene = canvas.scene();
    auto* ring = new RingView(scene.faces);
    ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* driver = new RingDriver(ring, scene.clock);
    // Its frames change the ring alone, not the canvas it lies on.
    driver->animator->setArea([ring] { return ring->changedArea(); });
    auto* row = new ChatActionsRow(canvas.model(), nullptr, scene.clock);
    auto* presence = new LayerPresence(row, scene.clock);
    auto rowMotion = [&canvas] {
        // In from 0.9 about its leading edge, fading; out quickly, before the
        // card it sits in fades or turns away under it.
        const LayerTransition transition = LayerTransition::scaled(0.9, {0, 0.5});
        return LayerMotion{transition, transition, popupMotion(canvas.scene().reduceMotion()), Animation::easeOut(0.1)};
    };
    auto show = [&canvas, ring, driver, row, presence, rowMotion] {
        const double now = driver->animator->now();
        const double pos = driver->pos.value(now);
        const double reveal = driver->reveal.value(now) * driver->swap.value(now);
        ring->setPos(pos);
        ring->setReveal(reveal);
        ring->setPop(driver->pop.value(now));

        const auto due = actionsEntry(driver->entries, pos, reveal);
        if (due) {
            row->setChat(driver->entries[size_t(*due)].target, canvas.theme().scheme);
            driver->actionsIndex = due;
        }
        const bool reduce = canvas.scene().reduceMotion();
        presence->setPresent(due.has_value(), rowMotion(), reduce);
        const double target = due ? 1 : 0;
        if (driver->actions.target() != target) {
            const LayerMotion motion = rowMotion();
            Animation animation = due ? motion.enter : motion.leave;
            if (reduce) animation = Animation::easeOut(0.15);
            driver->animator->animate(driver->actions, target, animation);
        }
        ring->setActions(driver->actionsIndex, QSizeF(row->size()), driver->actions.value(now));
        const auto origin = ring->actionsOrigin();
        if (origin) row->move(origin->toPoint());
        row->setVisible(presence->onScreen() && origin.has_value());
    };
    QObject::connect(driver->animator, &Animator::frame, ring, show);
    QObject::connect(row, &ChatActionsRow::sizeChanged, ring, show);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, ring, [&canvas, ring, driver, show] {
        PopupModel& model = canvas.model();
        const bool reduce = canvas.scene().reduceMotion();
        Animator& a = *driver->animator;
        driver->entries = model.entries();
        ring->setEntries(driver->entries);
        ring->setHover(model.hover());
        ring->setScheme(canvas.theme().scheme);
        if (!driver->started || canvas.wheelTurning()) a.set(driver->pos, model.pos());
        else if (driver->pos.target() != model.pos()) a.animate(driver->pos, model.pos(), popupMotion(reduce));
        const double reveal = Rules::ringReveal(model, phaseOf(canvas));
        // Before the bar has grown the ring is gone at once: the last
        // opening's ring never closes behind the face growing at the pointer.
        if (!driver->started || !IntroLook::revealed(phaseOf(canvas))) a.set(driver->reveal, reveal);
        else if (driver->reveal.target() != reveal)
            a.animate(driver->reveal, reveal, reduce ? Animation::easeOut(0.15) : Animation::spring(0.55, 0.8));
        if (driver->started && model.levelChanges() != driver->levels) {
            a.set(driver->swap, 0);
            a.animate(driver->swap, 1, Animation::spring(0.5, 0.78));
        }
        if (driver->started && model.pops() != driver->pops) {
            a.set(driver->pop, 1);
            a.animate(driver->pop, 0, Animation::spring(0.34, 0.42));
        }
        driver->levels = model.levelChanges();
        driver->pops = model.pops();
        driver->started = true;
        show();
    });
    canvas.addLayer(ring, PopupDepth::ring);
    // Above the ring, in the front card; the ring places it on every frame.
    canvas.addLayer(
        row, PopupDepth::ring,
        [ring, row] {
            const auto origin = ring->actionsOrigin();
            return origin ? *origin + QPointF(row->width() / 2.0, row->height() / 2.0) : QPointF();
        },
        [ring, presence] { return presence->onScreen() && ring->actionsOrigin().has_value(); });
}

void addNoMatches(PopupCanvas& canvas) {
    auto* text = new QLabel(SpotlightLayout::noMatchesText);
    text->setTextFormat(Qt::PlainText);
    text->setFont(uiFont(12, QFont::Medium));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->adjustSize();
    QObject::connect(&canvas, &PopupCanvas::stateChanged, text, [&canvas, text] {
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, canvas.theme().secondaryText());
        text->setPalette(palette);
    });
    canvas.addMovingLayer(
        text, PopupDepth::noMatches, SpotlightLayout::noMatchesCentre,
        [&canvas] { return Rules::noMatchesShown(canvas.model(), phaseOf(canvas)); },
        LayerMotion::both(LayerTransition::fade(), popupMotion(false)));
}

void addScopeChip(PopupCanvas& canvas) {
    auto* chip = new ScopeChip(nullptr, canvas.scene().clock);
    QObject::connect(chip, &ScopeChip::clicked, &canvas, [&canvas] { canvas.model().back(); });
    QObject::connect(&canvas, &PopupCanvas::stateChanged, chip, [&canvas, chip] {
        chip->setScheme(canvas.theme().scheme);
        if (auto agent = canvas.model().scopedAgent()) {
            chip->setScope(*agent, canvas.model().chatCountInScope());
            chip->resize(chip->sizeHint());
        }
    });
    canvas.addMovingLayer(
        chip, PopupDepth::scopeChip, SpotlightLayout::scopeChipCentre,
        [&canvas] { return Rules::scopeChipShown(canvas.model(), phaseOf(canvas)); },
        LayerMotion::both(LayerTransition::scaled(0.85), popupMotion(false)));
}

// The bar grows out of the intro's face when the intro morphs.
struct BarDriver : QObject {
    BarDriver(BarSurface* bar, const Clock* clock) : QObject(bar), animator(new Animator(bar, clock)) {}
    Animator* animator;
    AnimatedValue progress;
    AnimatedValue height{SpotlightLayout::bar.height()};
};

void addBar(PopupCanvas& canvas) {
    auto* bar = new BarSurface(nullptr, canvas.scene().clock);
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* driver = new BarDriver(bar, canvas.scene().clock);
    // Its frames change the bar alone; a bar that grows or shrinks repaints what it left itself.
    driver->animator->setArea([bar] { return QRegion(bar->paintedArea()); });
    auto show = [&canvas, bar, driver] {
        bar->setGrowth(canvas.scene().intro().face, driver->progress.value(driver->animator->now()));
        bar->setBarHeight(driver->height.value(driver->animator->now()));
    };
    QObject::connect(driver->animator, &Animator::frame, bar, show);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, bar, [&canvas, bar, driver, show] {
        PopupModel& model = canvas.model();
        const SpotTheme theme = canvas.theme();
        const IntroPhase phase = phaseOf(canvas);
        const double target = IntroLook::revealProgress(phase);
        // Once the intro is over the bar is whole, whatever frames its growth had.
        if (IntroLook::settled(phase) || target == 0) {
            if (driver->progress.target() != target || driver->progress.moving(driver->animator->now()))
                driver->animator->set(driver->progress, target);
        } else if (driver->progress.target() != target) {
            driver->animator->animate(driver->progress, target, IntroLook::barOutline());
        }
        // It grows and shrinks with the permission row's lines.
        const double height = Rules::barRect(model).height();
        if (driver->height.target() != height) {
            if (!IntroLook::settled(phase) || canvas.scene().reduceMotion()) driver->animator->set(driver->height, height);
            else driver->animator->animate(driver->height, height, Animation::easeOut(0.18));
        }
        bar->setScheme(theme.scheme);
        bar->setAccent(Rules::accentColor(model, theme));
        bar->setDropTargeted(model.dropTargeted());
        bar->setGripShown(IntroLook::settled(phase) ? 1 : 0);
        show();
    });
    canvas.addLayer(bar, PopupDepth::bar, {}, [&canvas] { return IntroLook::revealed(phaseOf(canvas)); });
}

// Pressing the bar where there is no control moves the window once the intro is over.
class DragArea : public QWidget {
public:
    explicit DragArea(std::function<void()> armDrag) {
        resize(SpotlightLayout::bar.size().toSize());
        new WindowDragger(this, std::move(armDrag));
    }

protected:
    // A press here is the bar's, never a tap on the canvas behind it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

void addDragArea(PopupCanvas& canvas) {
    auto* area = new DragArea(canvas.scene().armDrag);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, area,
                     [&canvas, area] { area->resize(Rules::barRect(canvas.model()).size().toSize()); });
    canvas.addLayer(area, PopupDepth::dragArea, [&canvas] { return Rules::barRect(canvas.model()).center(); },
                    [&canvas] { return IntroLook::settled(phaseOf(canvas)); });
}

void addHub(PopupCanvas& canvas) {
    auto* hub = new HubButton(nullptr, canvas.scene().clock);
    hub->resize(hub->sizeHint());
    hub->setEntrance(0, Animation::linear(0));
    auto kicks = std::make_shared<int>(-1);
    QObject::connect(hub, &HubButton::clicked, &canvas, [&canvas] { canvas.model().toggleDial(); });
    QObject::connect(&canvas, &PopupCanvas::stateChanged, hub, [&canvas, hub, kicks] {
        PopupModel& model = canvas.model();
        const IntroPhase phase = phaseOf(canvas);
        const bool ring = Rules::ringShown(model);
        hub->setScheme(canvas.theme().scheme);
        hub->setOpen(ring);
        const auto target = model.targetEntry();
        hub->setTint(target ? std::optional<QColor>(target->tint) : std::nullopt);
        hub->setAttention(model.needsYou() && !ring);
        // It grows in with the bar, after it.
        hub->setEntrance(IntroLook::revealProgress(phase),
                         canvas.scene().reduceMotion() ? Animation::linear(0) : IntroLook::hubEntrance(phase));
        if (*kicks >= 0 && model.hubKicks() != *kicks) hub->kick();
        *kicks = model.hubKicks();
    });
    canvas.addLayer(hub, PopupDepth::hub, [] { return SpotlightLayout::arrow.center(); });
}

// The selected chat's face stands in the avatar slot while the ring is open;
// another chat's face replaces it, and a selection bumps it.
void addTargetFace(PopupCanvas& canvas) {
    auto* faces = new TargetFaces(canvas.scene().faces, canvas.scene().clock);
    auto pops = std::make_shared<int>(-1);
    QObject::connect(&canvas, &PopupCanvas::stateChanged, faces, [&canvas, faces, pops] {
        PopupModel& model = canvas.model();
        std::optional<TargetFaces::Target> shown;
        const auto target = model.targetEntry();
        if (target && Rules::targetFaceShown(model, phaseOf(canvas)))
            shown = TargetFaces::Target{QString::fromStdString(target->target.id.uuidString()), moodOf(target->target.status), target->tint,
                                        model.barAnimation()};
        faces->setTarget(shown, popupMotion(canvas.scene().reduceMotion()));
        if (*pops >= 0 && model.pops() != *pops && !canvas.scene().reduceMotion()) faces->bump();
        *pops = model.pops();
    });
    canvas.addLayer(faces, PopupDepth::faces, [&canvas] { return Rules::avatarRect(canvas.model()).center(); },
                    [faces] { return faces->onScreen(); });
}

// The mascot grows out of the pointer during the intro and settles into the avatar slot.
void addMascot(PopupCanvas& canvas) {
    auto* face = new IntroFace(canvas.scene().faces, canvas.scene().clock);
    struct Shown {
        std::optional<IntroPhase> phase;
        bool targetFace = false;
        QRectF slot;
    };
    auto shown = std::make_shared<Shown>();
    QObject::connect(&canvas, &PopupCanvas::stateChanged, face, [&canvas, face, shown] {
        const IntroPhase phase = phaseOf(canvas);
        const bool targetFace = Rules::targetFaceShown(canvas.model(), phase);
        // It moves with the middle of the bar as the bar grows or shrinks.
        const QRectF slot = Rules::avatarRect(canvas.model());
        face->setMood(canvas.scene().mood());
        face->mascot().setTint(canvas.theme().faceTint());
        if (shown->phase == phase && shown->targetFace == targetFace && shown->slot == slot) return;
        const bool animated = shown->phase.has_value() && !canvas.scene().reduceMotion();
        const Animation animation = shown->phase == phase ? Animation::easeOut(0.15) : IntroLook::step(phase);
        face->setFace(IntroLook::spotlightFace(phase, canvas.scene().intro(), targetFace, slot), animation, animated);
        *shown = {phase, targetFace, slot};
    });
    canvas.addLayer(face, PopupDepth::faces);
}

}  // namespace

void addPopupLayers(PopupCanvas& canvas) {
    addRing(canvas);
    addNoMatches(canvas);
    addScopeChip(canvas);
    addBar(canvas);
    addDragArea(canvas);
    // The input and permission rows in the bar, the rail, the cards and the toast.
    addPopupRowLayers(canvas);
    addHub(canvas);
    addTargetFace(canvas);
    addMascot(canvas);
    canvas.refresh();
}

}  // namespace quillaro::app
