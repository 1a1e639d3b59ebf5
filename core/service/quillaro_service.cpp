#include "core/service/quillaro_service.h"

#include <algorithm>
#include <cstdlib>

#include "core/base/file_io.h"
#include "core/base/home_abbreviated.h"
#include "core/base/system_log.h"
#include "core/base/text.h"
#include "core/service/background_work.h"

namespace quillaro {
namespace {

constexpr size_t kActivityCapacity = 3000;
constexpr double kPruneAge = 86400;  // chats quiet for longer than a day are not restored
constexpr size_t kHandoffActivityLimit = 400;
// How long a waiting step or question must stand before it is noticed.
constexpr double kAntigravityMinWait = 1.5;
constexpr double kCursorMinWait = 1.0;

// What reaches the owner (an interface's thread) is bounded in bytes as
// what the store keeps is, whatever an agent sent.
Alert bounded(Alert alert) {
    auto bound = [](std::string& text) { text.resize(bytePrefix(text, SessionStore::textByteLimit).size()); };
    bound(alert.title);
    if (alert.detail) bound(*alert.detail);
    return alert;
}

}  // namespace

QuillaroService::QuillaroService(QuillaroPaths paths, const Clock& clock, const AgentProcesses& processes,
                                 AntigravitySync::StepSource antigravitySteps)
    : paths_(std::move(paths)),
      clock_(clock),
      processes_(processes),
      userHome_(paths_.agentsHome().string()),
      settings_(paths_.settingsFile()),
      store_(clock_),
      activity_(paths_.activityFile(), kActivityCapacity),
      persistence_(paths_.sessionsFile()),
      steps_(store_, clock_, reads_, std::move(antigravitySteps)),
      notes_(store_, clock_, workQueue_, reads_),
      requests_({.store = store_,
                 .broker = broker_,
                 .clock = clock_,
                 .raiseAlert = [this](const Alert& alert) { raiseAlert(alert); },
                 .requestEnded = [this](const EndedRequest& ended) { notifyRequestEnded(ended); }}),
      hooks_({.store = store_,
              .settings = settings_,
              .activity = activity_,
              .clock = clock_,
              .userHome = userHome_,
              .reads = reads_,
              .steps = steps_,
              .notes = notes_,
              .requests = requests_,
              .raiseAlert = [this](const Alert& alert) { raiseAlert(alert); },
              .notifyUpdate = [this] { notifyUpdate(); }}),
      processWatcher_(
          store_, [this](const UUID& id, const Decision& decision) { return broker_.resolve(id, decision); }, clock_,
          processes_),
      turnWatcher_(store_, clock_, userHome_, reads_),
      questionPoller_(store_, clock_, userHome_, reads_, [this](const Alert& alert) { raiseAlert(alert); }),
      actions_(chatActionParts(), continuerForThisUser(), processes_) {
    std::vector<Session> saved = persistence_.load();
    std::erase_if(saved, [this](const Session& chat) { return BackgroundWork::isInternal(chat, userHome_); });
    store_.restore(std::move(saved));
    store_.prune(kPruneAge);
    persistence_.adopt(store_.chats());
    // Set last, so that restoring and pruning neither save nor notify.
    store_.onChange = [this](const StoreChange& change) {
        requests_.releaseDropped(change);
        scheduleSave();
        notifyChange({.chats = {change.key}});
    };
    addWatchers();
}

size_t QuillaroService::startBurstBytes(const QuillaroPaths& paths) {
    // Twice the file: the chats as read, and the copies of those the start ends.
    std::error_code sizeError;
    const auto savedBytes = std::filesystem::file_size(paths.sessionsFile(), sizeError);
    // A file too large is read in part, around damage: a rare case, given no room.
    return sizeError || savedBytes > StateFile::kMaxBytes ? 0 : size_t(2 * savedBytes);
}

QuillaroService::~QuillaroService() {
    if (server_) stop();
    calls_->closeAndWait();
    broker_.stop();
    requests_.waitUntilEmpty();
    timers_.clear();
    reads_.stop();
    workQueue_.stop();
    saveQueue_.stop();
    store_.onChange = nullptr;
}

Status QuillaroService::start() {
    Status started = startServing();
    if (!started) refused_ = true;
    return started;
}

Status QuillaroService::startServing() {
    if (!claim_) {
        auto claim = StateFolderClaim::take(paths_);
        if (!claim) return claim.error();
        claim_ = std::move(*claim);
    }
    removeStaleWrites();
    auto secret = paths_.loadOrCreateSecret();
    if (!secret) return secret.error();
    // Before any hook or watcher reads the chats restored: those whose file stuck last time are not read.
    const std::vector<SessionKey> heldBack = stuckTranscripts_.holdBack(reads_);

    // The handler reaches the service through the gate: once the service is
    // gone, a call that still arrives gets the silent answer.
    auto server = std::make_unique<HookServer>(
        paths_, *secret,
        [gate = calls_, this](const HookRequest& request, const ClientProbe& probe) {
            auto pass = gate->enter();
            if (!pass) return HookResponse{HookOutput::silent()};
            return handle(request, probe);
        });
    server->onFolderRemade = [this] { restoreStateFiles(); };
    server->onFolderRemakeFailed = [this](const std::string& reason) {
        if (auto callback = copied(onNotice_)) callback(stateFolderLostText(reason));
    };
    if (auto started = server->start(); !started) return started;
    server_ = std::move(server);

    keepDamagedFilesAside();
    for (const SessionKey& key : heldBack) tellUnreadable(key, true);
    // Chats whose agent went while nothing was listening end at once.
    processWatcher_.checkProcesses();

    for (const auto& spec : timerSpecs_)
        timers_.push_back(std::make_unique<RepeatingTimer>(workQueue_, spec.interval, spec.tick));
    return success();
}

void QuillaroService::removeStaleWrites() {
    std::vector<std::filesystem::path> folders{paths_.appSupport(), paths_.binDirectory(), paths_.backupsDirectory()};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(paths_.backupsDirectory(), error))
        if (entry.is_directory(error) && !entry.is_symlink(error)) folders.push_back(entry.path());
    size_t removed = 0;
    for (const auto& folder : folders) removed += removeStaleTemporaries(folder, [](std::string_view) { return true; });
    if (removed) logToSystem("removed " + std::to_string(removed) + " new file(s) that an interrupted write left");
}

void QuillaroService::stop() {
    if (stopped_.exchange(true)) return;
    for (auto& timer : timers_) timer->cancel();
    if (server_) server_->stop();
    // Wake every held call, to answer with its adapter's safe default, and
    // let it finish before anything goes.
    broker_.stop();
    requests_.waitUntilEmpty();
    server_.reset();
    // What the reads already running take in is saved too.
    reads_.stop();
    if (refused_) return;
    activity_.flush();
    // On the save queue, after the writes already queued there (a file kept
    // aside written again), so that none lands after the last one.
    saveQueue_.sync([this] { persistence_.saveAtRest(store_.chats()); });
    std::lock_guard lock(lock_);
    claim_.reset();
}

void QuillaroService::addTimer(double interval, std::function<void()> tick) {
    if (server_ && !stopped_) timers_.push_back(std::make_unique<RepeatingTimer>(workQueue_, interval, tick));
    timerSpecs_.push_back({interval, std::move(tick)});
}

void QuillaroService::setOnAlert(std::function<void(const Alert&)> callback) {
    std::lock_guard lock(callbackMutex_);
    onAlert_ = std::move(callback);
}

void QuillaroService::setOnChange(std::function<void(const Change&)> callback) {
    std::lock_guard lock(callbackMutex_);
    onChange_ = std::move(callback);
}

void QuillaroService::setOnUpdate(std::function<void()> callback) {
    std::function<void(const Change&)> ignoringWhat;
    if (callback) ignoringWhat = [callback = std::move(callback)](const Change&) { callback(); };
    setOnChange(std::move(ignoringWhat));
}

void QuillaroService::setOnRequestEnded(std::function<void(const EndedRequest&)> callback) {
    std::lock_guard lock(callbackMutex_);
    onRequestEnded_ = std::move(callback);
}

void QuillaroService::setOnStateFolderRemade(std::function<void()> callback) {
    std::lock_guard lock(callbackMutex_);
    onStateFolderRemade_ = std::move(callback);
}

void QuillaroService::setOnNotice(std::function<void(const std::string&)> callback) {
    std::lock_guard lock(callbackMutex_);
    onNotice_ = std::move(callback);
}

std::string QuillaroService::stateFolderLostText(const std::string& reason) {
    return "Quillaro's data folder was deleted or replaced and can't be made again yet (" + reason +
           "). Until it is, the agents ask in their own prompts; Quillaro keeps trying.";
}

std::string QuillaroService::replacedText(const std::string& what, const std::string& keptAs) {
    return "Another program replaced the " + what + ", so Quillaro set that file aside as " + keptAs;
}

std::string QuillaroService::unreadableText(const std::string& chat, const std::string& file, bool earlierRun) {
    if (earlierRun)
        return "Reading the file of the chat \"" + chat + "\" didn't end when Quillaro last ran (" + file +
               "), so Quillaro doesn't read it again until it changes.";
    return "Reading the file of the chat \"" + chat + "\" doesn't end (" + file +
           "), so Quillaro doesn't read it again until it answers.";
}

const QuillaroService::OwnFile QuillaroService::ownFiles[] = {
    {"Some chats couldn't be read", [](QuillaroService& s) { return s.persistence_.keepDamagedCopyNow(); },
     [](QuillaroService& s) { s.saveChats(); }},
    {"Some chats couldn't be read", [](QuillaroService& s) { return s.persistence_.keepDamagedJournalNow(); },
     [](QuillaroService& s) { s.saveChats(); }},
    {"Some settings couldn't be read", [](QuillaroService& s) { return s.settings_.keepDamagedCopyNow(); },
     [](QuillaroService& s) { s.settings_.update([](QuillaroSettings&) {}); }},
    {"Some activity couldn't be read", [](QuillaroService& s) { return s.activity_.keepDamagedCopyNow(); },
     [](QuillaroService& s) { s.activity_.writeAgain(); }},
};

void QuillaroService::keepDamagedFilesAside() {
    std::vector<const OwnFile*> kept;
    std::vector<std::string> lines;
    for (const OwnFile& file : ownFiles) {
        const auto copy = file.keepAside(*this);
        if (!copy) continue;
        kept.push_back(&file);
        lines.push_back(std::string(file.unreadable) + ", so Quillaro set the file aside as " +
                        homeAbbreviated(*copy, paths_.home()));
    }
    if (lines.empty()) return;
    keptAsideText_ = joined(lines, "\n");
    // Each kept file is written again at once with what was read from it,
    // so that the next start finds it whole and says nothing; off the
    // caller's thread, as the whole history may be long.
    saveQueue_.async([this, kept = std::move(kept)] {
        if (refused_) return;
        for (const OwnFile* file : kept) file->writeAgain(*this);
    });
}

void QuillaroService::restoreStateFiles() {
    workQueue_.async([this] {
        // A service that started on the folder while it was gone has it now.
        Status renewed = [this] {
            std::lock_guard lock(lock_);
            return claim_ ? claim_->renew(paths_) : Status(success());
        }();
        if (!renewed) {
            refused_ = true;
            logToSystem("the data folder was made again by another Quillaro, so this one saves nothing there: " +
                        renewed.error().message);
            return;
        }
        for (const OwnFile& file : ownFiles) file.writeAgain(*this);
        if (auto callback = copied(onStateFolderRemade_)) callback();
    });
}

void QuillaroService::raiseAlert(const Alert& alert) {
    if (auto callback = copied(onAlert_)) callback(bounded(alert));
}

void QuillaroService::notifyChange(const Change& change) {
    if (auto callback = copied(onChange_)) callback(change);
}

void QuillaroService::notifyRequestEnded(const EndedRequest& ended) {
    if (auto callback = copied(onRequestEnded_)) callback(ended);
}

void QuillaroService::scheduleSave() {
    {
        std::lock_guard lock(lock_);
        if (saveScheduled_) return;
        saveScheduled_ = true;
    }
    saveQueue_.asyncAfter(saveDelay, [this] {
        {
            std::lock_guard lock(lock_);
            saveScheduled_ = false;
        }
        // After a stop, whose save holds every change, a save would start a journal again.
        if (!refused_ && !stopped_) saveChats();
    });
}

void QuillaroService::saveChats() {
    persistence_.saveRecords(store_.chats());
    const std::pair<const char*, std::optional<std::filesystem::path>> kept[] = {
        {"chats' file", persistence_.takeFileKeptAside()},
        {"chats' journal", persistence_.takeJournalKeptAside()},
    };
    for (const auto& [what, copy] : kept)
        if (auto callback = copied(onNotice_); callback && copy)
            callback(replacedText(what, homeAbbreviated(*copy, paths_.home())));
}

void QuillaroService::tellUnreadable(const SessionKey& key, bool earlierRun) {
    const SharedSession chat = store_.chat(key);
    if (!chat) return;
    if (!earlierRun) stuckTranscripts_.stuck(key);
    const std::string file = chat->transcriptPath ? homeAbbreviated(*chat->transcriptPath, userHome_)
                                                  : std::string(displayName(key.agent)) + "'s records";
    logToSystem(earlierRun ? "a read of " + file + " did not return in an earlier run: not reading it until it changes"
                           : "a read of " + file + " does not return: not reading it again until it does");
    if (auto callback = copied(onNotice_)) callback(unreadableText(chat->displayTitle(), file, earlierRun));
}

void QuillaroService::saveDisplacedChats() {
    if (refused_ || stopped_) return;
    {
        std::lock_guard lock(lock_);
        if (!claim_ || !claim_->isHeldAt(paths_)) return;
    }
    if (!persistence_.takeDisplaced()) return;
    saveQueue_.async([this] {
        if (!refused_ && !stopped_) saveChats();
    });
}

std::optional<ContextSource> QuillaroService::contextSource(const SessionKey& key) const {
    auto chat = store_.chat(key);
    if (!chat) return std::nullopt;
    ContextSource source;
    source.agent = key.agent;
    source.sessionId = key.id;
    source.projectPath = chat->projectPath;
    source.title = chat->title;
    source.transcriptPath = chat->transcriptPath;
    source.startedAt = chat->startedAt;
    source.lastActivityAt = chat->lastActivityAt;
    // The chat's last records, in the order they were made.
    source.observed = activity_.recent(kHandoffActivityLimit, key);
    std::reverse(source.observed.begin(), source.observed.end());
    source.lastMessage = chat->lastMessage;
    source.hadError = chat->status == SessionStatus::error;
    return source;
}

std::optional<ContextDocument> QuillaroService::contextDocument(const SessionKey& key) const {
    auto source = contextSource(key);
    if (!source) return std::nullopt;
    return ContextBridge::build(*source);
}

std::optional<Date> QuillaroService::lastEventDate(AgentKind agent) const {
    if (auto last = hooks_.lastCallDate(agent)) return last;
    // The chats come latest first.
    auto ofAgent = store_.chats([agent](const Session& chat) { return chat.agent() == agent; });
    if (ofAgent.empty()) return std::nullopt;
    return ofAgent.front()->lastActivityAt;
}

void QuillaroService::addWatchers() {
    addTimer(processCheckInterval, [this] { processWatcher_.checkProcesses(); });
    // The quickest tick looks at the saved chats' files too (a few stats),
    // so that a kill soon after another program removed them loses nothing.
    addTimer(turnCheckInterval, [this] {
        reads_.lookForStuck();
        stuckTranscripts_.checkHeldBack(reads_);
        turnWatcher_.checkInterrupted();
        saveDisplacedChats();
    });
    addTimer(questionPollInterval, [this] {
        questionPoller_.checkAntigravityApprovals(kAntigravityMinWait);
        questionPoller_.checkCursorQuestions(kCursorMinWait);
    });
}

ChatActions::Parts QuillaroService::chatActionParts() {
    return {
        .store = store_,
        .resolve = [this](const UUID& id, const Decision& decision) { return broker_.resolve(id, decision); },
        .activity = activity_,
        .persistence = persistence_,
        .clock = clock_,
        .workQueue = workQueue_,
        .saveQueue = saveQueue_,
        .reads = reads_,
        .onActivityErased = [this] { notifyUpdate(); },
        .endSession = [this](const SessionKey& key, const std::string& reason) { endSession(key, reason); },
        // One table at a time, each under its own lock.
        .forgetChats =
            [this] {
                notes_.forgetWriteChecks();
                hooks_.forgetChats();
                questionPoller_.forgetNotices();
            },
    };
}

SessionContinuer QuillaroService::continuerForThisUser() const {
    const char* path = std::getenv("PATH");
    return SessionContinuer(userHome_, {{"PATH", path ? path : ""}});
}

}  // namespace quillaro
