#include "app/store/app_store.h"

#include "app/platform/user_defaults.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "app/attachments/local_data.h"
#include "app/base/background.h"
#include "app/base/first_frame_gate.h"
#include "app/store/demo_sessions.h"
#include "app/store/draft_store.h"
#include "app/store/session_records.h"
#include "core/records/handoff_file.h"
#include "core/service/quillaro_service.h"

namespace quillaro::app {

namespace {

constexpr std::string_view demoSessionsDefault = "demoSessions";
const QString unavailableChat = QStringLiteral("That chat isn't available.");

std::optional<AgentStates::Core> agentCore(const std::optional<StoreBackend>& backend) {
    if (!backend) return std::nullopt;
    return AgentStates::Core{backend->service, backend->connections, backend->usage};
}

template <class Keep>
std::vector<Session> filtered(const std::vector<Session>& chats, Keep keep) {
    std::vector<Session> kept;
    std::copy_if(chats.begin(), chats.end(), std::back_inserter(kept),
                 [&](const Session& chat) { return keep(chat.status); });
    return kept;
}

// Makes `list` hold `records`; whether it changed. A timeline equal to the
// one in its place is neither compared twice nor copied: on the 20-s
// refresh every record's quiet time moves, but few timelines do. Each
// record lends its timeline out while the rest of it is compared and copied.
bool follow(std::vector<Session>& list, const std::vector<Session*>& records) {
    bool changed = list.size() != records.size();
    list.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        Session& shown = list[i];
        Session& record = *records[i];
        const bool sameTimeline = shown.timeline == record.timeline;
        auto timeline = std::exchange(record.timeline, {});
        auto shownTimeline = std::exchange(shown.timeline, {});
        if (shown != record) {
            shown = record;
            changed = true;
        }
        record.timeline = std::move(timeline);
        if (sameTimeline) {
            shown.timeline = std::move(shownTimeline);
        } else {
            shown.timeline = record.timeline;
            changed = true;
        }
    }
    return changed;
}

}  // namespace

// The service's update callback may be called from any thread at any time,
// also after the store has gone: it shares this state, not the store.
struct AppStore::RefreshState {
    std::atomic<bool> queued{false};
    // A change beyond the chats' records came: every chat is looked at again.
    std::atomic<bool> everything{false};
    QPointer<AppStore> store;  // read on the GUI thread only

    // The view record last made of each chat, with the core's record it was
    // made from (GUI thread only). The core replaces a chat's record when it
    // changes, so the same record means the same view record, but for what
    // moves with time and the processes.
    struct Made {
        quillaro::SharedSession from;
        Session record;
    };
    std::unordered_map<SessionKey, Made> made;

    // Both lists from the core: new view records for the chats whose records
    // changed; the others keep theirs, with what moves with time made again
    // when `retime`.
    static void rebuild(AppStore& store, bool retime);
    // The lists as they now stand, copying only the records that differ.
    static void publish(AppStore& store, const std::vector<Session*>& listed, const std::vector<Session*>& past);

    // The shown chats are those the records were made from, as they were (an
    // alert may have made the lists again already).
    bool unchanged(const std::vector<quillaro::SharedSession>& chats) const {
        size_t shown = 0;
        for (const quillaro::SharedSession& chat : chats) {
            if (!isShown(*chat)) continue;
            auto before = made.find(chat->key);
            if (before == made.end() || before->second.from != chat) return false;
            ++shown;
        }
        return shown == made.size();
    }
};

AppStore::AppStore(std::optional<StoreBackend> backend, StoreServices services, Options options, QObject* parent)
    : QObject(parent),
      backend_(backend),
      services_(services),
      clock_(options.clock ? *options.clock : SystemClock::shared()),
      scheduler_(options.scheduler ? *options.scheduler : QtScheduler::shared()),
      drafts_(options.drafts),
      defaults_(options.defaults),
      processes_(options.processes ? *options.processes : quillaro::SystemAgentProcesses::shared()),
      readableDetail_(std::move(options.readableDetail)),
      paths_(std::move(options.paths)),
      settings_(new SettingsMirrors(backend ? &backend->service.settings() : nullptr, services, this)),
      agents_(new AgentStates(agentCore(backend), this)),
      demo_(demoSessions()),
      refreshState_(std::make_shared<RefreshState>()) {
    for (auto signal : {&AppStore::sessionsChanged, &AppStore::historyChanged, &AppStore::demoModeChanged})
        connect(this, signal, this, &AppStore::changed);
    connect(settings_, &SettingsMirrors::changed, this, &AppStore::changed);
    for (auto signal : {&AgentStates::connectionsChanged, &AgentStates::signedInChanged, &AgentStates::usageChanged})
        connect(agents_, signal, this, &AppStore::changed);

    if (options.demoAllowed.value_or(demoAllowed()))
        demoMode_ = defaults_ && defaults_->boolValue(demoSessionsDefault);
    if (!backend_) {
        refresh();
        return;
    }
    agents_->refreshConnections();
    refresh();
    watchCore();
}

AppStore::~AppStore() {
    if (backend_) backend_->service.setOnChange(nullptr);
}

bool AppStore::demoAllowed() {
    static const bool allowed = std::getenv("QV_DEMO") != nullptr;
    return allowed;
}

void AppStore::watchCore() {
    refreshState_->store = this;
    // Many core changes in a row make one refresh, of the chats that changed.
    // It runs a moment after the first of them, after what is queued by
    // then and after the first frame of a window just shown, so that an
    // alert raised with the change is drawn before the lists are made again:
    // the GUI thread may take up the change before the core has even sent
    // the alert.
    backend_->service.setOnChange([state = refreshState_](const QuillaroService::Change& change) {
        if (change.beyondChats) state->everything = true;
        if (state->queued.exchange(true)) return;
        onGuiThreadAfterQueued([state] {
            if (!state->store) return;
            QTimer::singleShot(changeSettlesMs, Qt::PreciseTimer, state->store, [state] {
                onGuiThreadAfterQueued([state] {
                    FirstFrameGate::shared().whenFree([state] {
                        state->queued = false;
                        const bool everything = state->everything.exchange(false);
                        if (!state->store) return;
                        if (everything) state->store->refresh();
                        else state->store->refreshChanged();
                    });
                });
            });
        });
    });
    timer_ = std::make_unique<RepeatingTask>(scheduler_, refreshInterval, [this] { refresh(); });
}

std::optional<Session> AppStore::session(const UUID& id) const { return withTimeline(sessions_, id); }
std::optional<Session> AppStore::pastSession(const UUID& id) const { return withTimeline(history_, id); }

std::optional<Session> AppStore::withTimeline(const std::vector<Session>& list, const UUID& id) const {
    auto found = std::find_if(list.begin(), list.end(), [&](const Session& chat) { return chat.id == id; });
    if (found == list.end()) return std::nullopt;
    Session chat = *found;
    // Made for the chat asked for only: the lists' records carry no
    // timeline, which for hundreds of chats would hold tens of MiB.
    if (chat.key)
        if (auto made = refreshState_->made.find(*chat.key); made != refreshState_->made.end())
            chat.timeline = timelineEvents(*made->second.from, RecordContext(clock_.now(), processes_, readableDetail_));
    return chat;
}

std::vector<Session> AppStore::needsYou() const { return filtered(sessions_, quillaro::app::needsYou); }
std::vector<Session> AppStore::active() const { return filtered(sessions_, isActive); }
std::vector<Session> AppStore::recent() const { return filtered(sessions_, isPast); }

void AppStore::setDemoMode(bool on) {
    demoMode_ = on;
    emit demoModeChanged();
}

void AppStore::setPanelNotice(std::optional<QString> text) {
    if (text == panelNotice_) return;
    panelNotice_ = std::move(text);
    emit changed();
}

void AppStore::toggleDemo() {
    setDemoMode(!demoMode_);
    if (defaults_) defaults_->setBool(demoSessionsDefault, demoMode_);
    refresh();
}

void AppStore::refresh() { RefreshState::rebuild(*this, true); }
void AppStore::refreshChanged() { RefreshState::rebuild(*this, false); }

void AppStore::RefreshState::rebuild(AppStore& store, bool retime) {
    // The records stay in `made` (and the demo chats), which the lists copy.
    std::vector<Session*> listed, past;
    auto& made = store.refreshState_->made;
    if (store.backend_) {
        const auto chats = store.backend_->service.store().chats();
        if (!retime && store.refreshState_->unchanged(chats)) return;
        const RecordContext context(store.clock_.now(), store.processes_, store.readableDetail_);
        std::unordered_map<SessionKey, Made> kept;
        for (const quillaro::SharedSession& shared : chats) {
            const quillaro::Session& chat = *shared;
            if (!isShown(chat)) continue;
            auto [entry, added] = store.ids_.try_emplace(chat.key, UUID());
            if (added) entry->second = UUID::random();
            auto before = made.find(chat.key);
            Made& now = kept[chat.key];
            if (before != made.end() && before->second.from == shared && before->second.record.id == entry->second) {
                now = std::move(before->second);
                if (retime) retimeRecord(now.record, chat, statusOf(chat.effectiveStatus(context.now())), context);
            } else {
                now = {shared, viewRecord(chat, statusOf(chat.effectiveStatus(context.now())), entry->second, context)};
            }
            Session& record = now.record;
            const bool endedLongAgo =
                record.status == SessionStatus::ended && context.now() - chat.lastActivityAt > endedListedFor;
            if (isPast(record.status)) past.push_back(&record);
            if (!endedLongAgo) listed.push_back(&record);
        }
        made = std::move(kept);
    }
    if (!store.backend_ || store.demoMode_)
        for (Session& chat : store.demo_) listed.push_back(&chat);
    std::stable_sort(past.begin(), past.end(), [](const Session* a, const Session* b) {
        return a->lastActive.value_or(kDistantPast) > b->lastActive.value_or(kDistantPast);
    });
    publish(store, listed, past);
}

void AppStore::RefreshState::publish(AppStore& store, const std::vector<Session*>& listed,
                                     const std::vector<Session*>& past) {
    if (follow(store.sessions_, listed)) emit store.sessionsChanged();
    if (follow(store.history_, past)) emit store.historyChanged();
}

Session* AppStore::demoRecord(const UUID& id) {
    auto found = std::find_if(demo_.begin(), demo_.end(), [&](const Session& chat) { return chat.id == id; });
    return found == demo_.end() ? nullptr : &*found;
}

bool AppStore::decide(const UUID& id, bool allow) {
    const auto record = session(id);
    if (!record) return false;
    bool resolved = false;
    if (record->key) {
        if (backend_) resolved = backend_->service.answerPermission(*record->key, allow);
    } else if (Session* chat = demoRecord(id)) {
        resolved = decideDemo(*chat, allow);
        if (!resolved) return false;
    } else {
        return false;
    }
    refresh();
    return resolved;
}

ReplyResult AppStore::reply(const UUID& id, const QString& text) {
    const auto record = session(id);
    if (!record) return ReplyResult::cannotContinue(unavailableChat.toStdString());
    if (!record->key) {
        Session* chat = demoRecord(id);
        if (!chat) return ReplyResult::cannotContinue(unavailableChat.toStdString());
        replyDemo(*chat, text);
        refresh();
        return ReplyResult::sent();
    }
    ReplyResult result = backend_ ? backend_->service.reply(*record->key, text.toStdString())
                                  : ReplyResult::cannotContinue(unavailableChat.toStdString());
    refresh();
    return result;
}

void AppStore::replyInBackground(const UUID& id, const QString& text, std::function<void(ReplyResult)> done) {
    const auto record = session(id);
    if (!record || !record->key || !backend_) return done(reply(id, text));
    QPointer<AppStore> self(this);
    runInBackground(
        replies_, BackgroundPriority::userInitiated,
        [&service = backend_->service, key = *record->key, text = text.toStdString()] { return service.reply(key, text); },
        [self, done = std::move(done)](ReplyResult result) {
            if (self) self->refresh();
            done(std::move(result));
        });
}

void AppStore::keepUnsent(const UUID& id, const QString& text) {
    const auto record = session(id);
    if (!drafts_ || !record || !record->key) return;
    drafts_->giveBack(DraftStore::chatKey(*record->key), text);
}

StopResult AppStore::stop(const UUID& id) {
    const auto record = session(id);
    if (!record || !record->key || !backend_) return StopResult::noProcess;
    const StopResult result = backend_->service.stopSession(*record->key);
    refresh();
    return result;
}

EndResult AppStore::end(const UUID& id) {
    const auto record = session(id);
    if (!record || !record->key || !backend_) return EndResult::endedHereOnly;
    const EndResult result = backend_->service.endChat(*record->key);
    refresh();
    return result;
}

void AppStore::remove(const UUID& id) {
    const auto record = session(id);
    if (record && record->key) {
        // Held hooks of the chat are let go by the service as it drops the chat.
        if (backend_) backend_->service.removeSession(*record->key);
    } else {
        std::erase_if(demo_, [&](const Session& chat) { return chat.id == id; });
    }
    refresh();
}

bool AppStore::startChat(Agent agent, const QString& folder, const QString& text,
                         std::function<void(const QString&)> failure) {
    if (!backend_) {
        if (failure) failure(QStringLiteral("Starting chats needs a connected agent."));
        return false;
    }
    auto later = [failure](const std::string& message) {
        onGuiThread([failure, message] {
            if (failure) failure(QString::fromStdString(message));
        });
    };
    auto outcome = backend_->service.startChat(kindOf(agent), folder.toStdString(), text.toStdString(), later);
    if (const auto* unavailable = outcome.as<SessionContinuer::Outcome::Unavailable>()) {
        if (failure) failure(QString::fromStdString(unavailable->text));
        return false;
    }
    return true;
}

std::optional<HandoffSnapshot> AppStore::handoffSnapshot(const UUID& id) const {
    const auto record = session(id);
    if (!record) return std::nullopt;
    if (record->key) {
        if (!backend_) return std::nullopt;
        return HandoffSnapshot{*record->key, &backend_->service};
    }
    auto demo = std::find_if(demo_.begin(), demo_.end(), [&](const Session& chat) { return chat.id == id; });
    if (demo == demo_.end()) return std::nullopt;
    return HandoffSnapshot{demoHandoffSource(*demo, clock_.now()), nullptr};
}

std::optional<ContextDocument> AppStore::handoffDocument(const HandoffSnapshot& snapshot) {
    if (const auto* source = std::get_if<ContextSource>(&snapshot.from)) return ContextBridge::build(*source);
    if (!snapshot.service) return std::nullopt;
    return snapshot.service->contextDocument(std::get<SessionKey>(snapshot.from));
}

std::optional<Result<QString>> AppStore::saveHandoff(const QString& text, const UUID& id) {
    const auto record = session(id);
    if (!record || !record->projectPath) return std::nullopt;
    auto written = HandoffFile::write(text.toStdString(), record->projectPath->toStdString());
    if (!written) return Result<QString>(written.error());
    return Result<QString>(QString::fromStdString(written->filename().string()));
}

QuillaroPaths AppStore::statePaths() const {
    if (backend_) return backend_->service.paths();
    return paths_.value_or(QuillaroPaths::forThisUser());
}

Status AppStore::eraseAllData() {
    if (backend_) backend_->service.eraseAllHistory();
    Status erased = eraseLocalData(statePaths());
    if (drafts_) {
        Status cleared = drafts_->clearAll();
        if (erased && !cleared) erased = cleared;
    }
    ids_.clear();
    demo_.clear();
    refresh();
    return erased;
}

}  // namespace quillaro::app
