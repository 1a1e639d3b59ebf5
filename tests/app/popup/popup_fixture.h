// A popup model over fakes of the store, the controller and the sounds, a
// real draft store and attachments folder in a temporary home, a fake
// clipboard, and time moved by hand.
#pragma once

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <set>
#include <memory>
#include <vector>

#include "app/platform/fake/fake_clipboard.h"
#include "app/popup/popup_model.h"
#include "manual_runner.h"
#include "popup_chats.h"
#include "support/temp_dir.h"

namespace quillaro::app::popup_test {

class FakeStore final : public PopupStore {
public:
    const std::vector<Session>& sessions() const override { return chats; }
    QStringList quickReplies() const override { return replies; }
    std::optional<ConnectionState> connection(Agent agent) const override {
        auto found = connections.find(agent);
        return found == connections.end() ? std::nullopt : std::optional(found->second);
    }
    bool hasBackend() const override { return backend; }
    std::optional<PlatformUsage> usage(Agent agent) const override {
        auto found = usages.find(agent);
        return found == usages.end() ? std::nullopt : std::optional(found->second);
    }
    bool hasSeenEvents(Agent agent) const override { return seen.contains(agent); }
    bool codexAwaitsTrust() const override { return codexUntrusted; }
    void refreshUsage() override { ++usageRefreshes; }
    void refreshSignIn() override { ++signInRefreshes; }
    std::optional<bool> signedIn(Agent agent) const override {
        auto found = signIns.find(agent);
        return found == signIns.end() ? std::nullopt : std::optional(found->second);
    }
    HandoffModel::Gather handoffGather(const UUID& chat) const override {
        ++gathersMade;
        return [document = documents.contains(chat) ? std::optional(documents.at(chat)) : std::nullopt] { return document; };
    }
    HandoffSave saveHandoff(const QString& text, const UUID&) override {
        saved.push_back(text);
        return saveResult;
    }
    void remove(const UUID& id) {
        std::erase_if(chats, [&](const Session& s) { return s.id == id; });
    }

    std::vector<Session> chats;
    QStringList replies;
    std::map<Agent, ConnectionState> connections;
    std::map<Agent, PlatformUsage> usages;
    std::map<Agent, bool> signIns;
    bool backend = true;
    std::set<Agent> seen;
    bool codexUntrusted = false;
    std::map<UUID, ContextDocument> documents;
    HandoffSave saveResult{QStringLiteral("HANDOFF.md"), std::nullopt};
    std::vector<QString> saved;
    int usageRefreshes = 0;
    int signInRefreshes = 0;
    mutable int gathersMade = 0;
};

class FakeController final : public PopupController {
public:
    explicit FakeController(FakeStore& store) : store_(store) {}
    ContinuePlan continuePlan(const Session&) const override { return plan; }
    std::optional<UUID> pendingSendChat() const override { return pendingSend; }
    bool pinned() const override { return isPinned; }
    std::optional<UUID> openedOn() const override { return openedOnChat; }
    void activateTextEntry() override { ++activations; }
    void dismissPopup(bool restoreFocus) override { dismissals.push_back(restoreFocus); }
    void hintOnce(const QString& key, const QString& text) override { hints.push_back({key, text}); }
    void flash(Notice notice) override {
        notices.push_back(notice.text);
        tones.push_back(notice.tone);
    }
    void decide(const UUID& chat, bool allow) override { decisions.push_back({chat, allow}); }
    bool reply(const UUID& chat, const QString& text) override {
        replies.push_back({chat, text});
        return replyGoesOut;
    }
    void stopSession(const UUID& chat) override { stopped.push_back(chat); }
    void endSession(const UUID& chat) override { ended.push_back(chat); }
    void removeSession(const UUID& chat) override { store_.remove(chat); }
    void launchAgent(Agent agent) override { launched.push_back(agent); }
    void openInAgentApp(const UUID& chat) override { openedInApp.push_back(chat); }
    void connectAgent(Agent agent) override { connected.push_back(agent); }
    void openChatWindow(const UUID& chat, const QRectF& anchor) override { chatWindows.push_back({chat, anchor}); }
    void showAttachment(const QString& path) override { shownFiles.push_back(path); }
    StartOutcome startChat(Agent agent, const QString& folder, const QString& text,
                           std::function<void(const QString&)> onFailure) override {
        starts.push_back({agent, folder, text});
        failLater = std::move(onFailure);
        return startOutcome;
    }

    struct Start {
        Agent agent;
        QString folder;
        QString text;
        bool operator==(const Start&) const = default;
    };
    ContinuePlan plan = ContinuePlan::replyNow;
    std::optional<UUID> pendingSend;
    bool isPinned = false;
    std::optional<UUID> openedOnChat;
    int activations = 0;
    std::vector<bool> dismissals;
    std::vector<std::pair<QString, QString>> hints;
    std::vector<QString> notices;
    std::vector<NoticeTone> tones;
    std::vector<std::pair<UUID, bool>> decisions;
    std::vector<std::pair<UUID, QString>> replies;
    bool replyGoesOut = true;
    std::vector<UUID> stopped, ended;
    std::vector<Agent> launched;
    std::vector<UUID> openedInApp;
    std::vector<Agent> connected;
    std::vector<std::pair<UUID, QRectF>> chatWindows;
    std::vector<QString> shownFiles;
    std::vector<Start> starts;
    StartOutcome startOutcome;
    std::function<void(const QString&)> failLater;

private:
    FakeStore& store_;
};

class FakeSounds final : public PopupSounds {
public:
    bool muted() const override { return isMuted; }
    bool interfaceSounds() const override { return interface; }
    void play(SoundSynth::Name name, float) override { played.push_back(name); }
    bool isMuted = false;
    bool interface = true;
    std::vector<SoundSynth::Name> played;
};

inline SoundSynth::Name named(SoundSynth::Name::Kind kind) { return SoundSynth::Name::of(kind); }

class PopupFixture : public ::testing::Test {
protected:
    PopupKey key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { return {k, mods, false, {}, {}}; }
    PopupKey ctrl(Qt::Key k) { return key(k, Qt::ControlModifier); }
    // Opens the popup over these chats, its bar shown, the clock where it stands.
    void openNow(std::vector<Session> chats) {
        store.chats = std::move(chats);
        model.resetForOpen();
        model.setBarShown(true);
    }
    // …and the user looks at what its bar shows before the test's first key.
    void open(std::vector<Session> chats) {
        openNow(std::move(chats));
        clock.advance(RequestSight::kLook);
    }
    // The user looks at what the bar shows now for a while, pressing nothing.
    void look() { clock.advance(RequestSight::kLook); }
    void publish() { model.storeChanged(); }
    QString file(const QString& name) {
        const QString path = QString::fromStdString((home.path() / name.toStdString()).string());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        return path;
    }

    quillaro::testing::TempDir home{"qv-popup"};
    ManualClock clock;
    ManualScheduler scheduler{clock};
    ManualRunner runner;
    FakeClipboard clipboard;
    FakeStore store;
    FakeController controller{store};
    FakeSounds sounds;
    DraftStore drafts{home.path() / "drafts.json", scheduler};
    Attachments attachments{QuillaroPaths(home.path()), clock};
    PopupModel model{{store, controller, sounds, drafts, clipboard, attachments, scheduler, runner, clock}};
};

}  // namespace quillaro::app::popup_test
