/*
 * Builds the popup's model over the store, the windows and the other parts, then gives the canvas
 * a scene of callbacks that ask those sources each time they are called. Changes of the store go
 * to the model; changes of the windows either reset it for a new opening or only refresh the
 * canvas. The open token tells the two apart. A change that comes while the popup is hidden sets
 * stale_, and showEvent then has the model read the store again.
 */
#include "app/popup/popup_spotlight.h"

#include "app/attachments/attachment_picker.h"
#include "app/delivery/typed_key.h"
#include "app/popup/folder_picker.h"
#include "app/popup/handoff_layers.h"
#include "app/popup/intro_look.h"
#include "app/popup/popup_layers.h"

namespace quillaro::app {

namespace {

// Takes the engine's place when there is none, so that the model can be given a sounds object by
// reference in either case.
class Silence final : public PopupSounds {
public:
    bool muted() const override { return true; }
    bool interfaceSounds() const override { return false; }
    void play(SoundSynth::Name, float) override {}
};

std::unique_ptr<PopupSounds> soundsOf(SoundEngine* engine) {
    if (engine) return std::make_unique<EngineSounds>(*engine);
    return std::make_unique<Silence>();
}

}  // namespace

// The drafts, clipboard and attachments of `parts` must be set, because they are dereferenced here
// without a check. The windows and the store must outlive the popup: the members and the scene's
// callbacks refer to them.
PopupSpotlight::PopupSpotlight(CursorWindows& windows, AppStore& store, const PopupParts& parts, QWidget* parent)
    : QWidget(parent),
      windows_(windows),
      storePorts_(store),
      controller_(windows, store, parts.backend),
      sounds_(soundsOf(parts.sound)),
      openToken_(windows.openToken()) {
    Scheduler& scheduler = parts.scheduler ? *parts.scheduler : QtScheduler::shared();
    const Clock& clock = parts.clock ? *parts.clock : SystemClock::shared();
    // The model gets the members declared before it by reference. Members are destroyed in reverse
    // order, so model_ goes before the sounds, the runner and the ports it uses.
    model_ = std::make_unique<PopupModel>(PopupModel::Ports{storePorts_, controller_, *sounds_, *parts.drafts,
                                                            *parts.clipboard, *parts.attachments, scheduler, runner_,
                                                            clock});
    // Copied out of `parts`, as the callbacks below run long after that reference may be gone.
    DesktopPreferences* preferences = parts.preferences;
    model_->setReduceMotion([preferences] { return preferences && preferences->reduceMotion(); });
    PopupScene scene{*model_};
    scene.introPhase = [&windows] { return windows.introPhase(); };
    scene.intro = [&windows] { return windows.intro(); };
    scene.mood = [&store] { return IntroLook::mood(store.sessions()); };
    scene.scheme = [preferences] {
        return preferences && preferences->darkMode() ? ColorScheme::dark : ColorScheme::light;
    };
    scene.pinned = [&windows] { return windows.pinned(); };
    scene.reduceMotion = [preferences] { return preferences && preferences->reduceMotion(); };
    scene.armDrag = [&windows] { windows.armDrag(); };
    scene.close = [&windows] { windows.dismissPopup(true); };
    if (const GlobalKeys* keys = parts.keys)
        scene.digitOf = [keys](const QKeyEvent& key) { return typedDigit(*keys, key); };
    scene.thumbnails = parts.thumbnails;
    scene.notices = &windows.notices();
    const Attachments* attachments = parts.attachments;
    // The target is looked up when the picker opens, not now, so it starts from the project of the
    // chat selected then, or from an empty path without one.
    model_->setFilePicker([this, attachments] {
        const auto target = model_->targetEntry();
        return pickAttachments(*attachments, target ? target->target.projectPath.value_or(QString()) : QString(), this);
    });
    model_->setFolderPicker([this] { return pickProjectFolder(this); });
    canvas_ = new PopupCanvas(std::move(scene), this);
    addPopupLayers(*canvas_);
    addHandoffLayers(*canvas_);
    resize(canvas_->size());
    // The application builds the popup as it first opens it.
    if (windows.openToken() > 0 && windows.cardKind() == CardKind::spotlight) model_->cameOnScreen();
    else model_->resetForOpen();
    connect(&store, &AppStore::changed, this, &PopupSpotlight::storeChanged);
    connect(&windows, &CursorWindows::changed, this, &PopupSpotlight::windowsChanged);
    canvas_->refresh();
}

// Members are destroyed before QWidget deletes its children, so left to Qt the canvas would go
// after model_.
PopupSpotlight::~PopupSpotlight() {
    // The canvas's layers read the model until they go.
    delete canvas_;
}

void PopupSpotlight::storeChanged() {
    // The popup is kept between openings: hidden, it reads the store when it shows again.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    model_->storeChanged();
}

void PopupSpotlight::windowsChanged() {
    // Each opening has its own token: with 3 kept here and 4 in the windows, this is a new
    // opening.
    const bool opened = windows_.openToken() != openToken_;
    if (opened) {
        openToken_ = windows_.openToken();
        if (windows_.cardKind() == CardKind::spotlight) {
            stale_ = false;
            model_->cameOnScreen();
        }
    }
    // A new opening is drawn before the card shows, so its layers leave at once.
    if (!isVisible() && !opened) {
        stale_ = true;
        return;
    }
    canvas_->refresh();
}

void PopupSpotlight::showEvent(QShowEvent* event) {
    // A token that differs means windowsChanged has yet to handle this opening, so the catching up
    // is left to it.
    QWidget::showEvent(event);
    // A new opening resets the popup as the windows tell it, which reads everything afresh.
    if (!stale_ || windows_.openToken() != openToken_) return;
    stale_ = false;
    model_->storeChanged();
}

}  // namespace quillaro::app
