// The popup's ports onto the real application: the app store as PopupStore
// and the sound engine as PopupSounds.
#pragma once

#include "app/delivery/sound_engine.h"
#include "app/popup/popup_ports.h"
#include "app/store/app_store.h"

namespace quillaro::app {

class AppStorePorts final : public PopupStore {
public:
    explicit AppStorePorts(AppStore& store) : store_(store) {}

    const std::vector<Session>& sessions() const override { return store_.sessions(); }
    QStringList quickReplies() const override { return store_.settings().quickReplies(); }
    std::optional<ConnectionState> connection(Agent agent) const override;
    bool hasBackend() const override { return store_.hasBackend(); }
    std::optional<PlatformUsage> usage(Agent agent) const override;
    bool hasSeenEvents(Agent agent) const override { return store_.agents().lastEventDate(agent).has_value(); }
    bool codexAwaitsTrust() const override { return store_.agents().codexAwaitsTrust(); }
    void refreshUsage() override { store_.agents().refreshUsage(); }
    void refreshSignIn() override { store_.agents().refreshSignIn(); }
    std::optional<bool> signedIn(Agent agent) const override;
    // The chat is looked up here, on the GUI thread; only the reading of its
    // record runs elsewhere.
    HandoffModel::Gather handoffGather(const UUID& chat) const override;
    HandoffSave saveHandoff(const QString& text, const UUID& chat) override;

private:
    AppStore& store_;
};

class EngineSounds final : public PopupSounds {
public:
    explicit EngineSounds(SoundEngine& engine) : engine_(engine) {}
    bool muted() const override { return engine_.muted(); }
    bool interfaceSounds() const override { return engine_.isEnabled(); }
    // Gated by the caller; marked as an alert so the engine does not gate it again.
    void play(SoundSynth::Name name, float volume) override { engine_.play(name, volume, 0, 0, true); }

private:
    SoundEngine& engine_;
};

}  // namespace quillaro::app
