/*
 * Keeps the state behind the popup: which chats the ring lists, where it stands, what the field
 * holds and which request the bar shows. Keys, the wheel, pastes and store news arrive as method
 * calls that change this state, bring it back in line through settle and emit changed, after which
 * views read the derived getters. The field's text is a working copy of a draft kept per owner,
 * either a chat or the closed ring's search, and it is swapped whenever the selection moves to
 * another owner. Answers to requests schedule a follow-up that moves on to the next chat in need
 * or closes the popup.
 */
#include "app/popup/popup_model.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include "app/kit/key_hint.h"
#include "app/platform/key_map.h"
#include "app/popup/permission_request.h"
#include "app/popup/popup_key_map.h"
#include "app/popup/ring_layout.h"
#include "app/popup/spotlight_layout.h"
#include "app/kit/usage_style.h"
#include "app/store/agent_words.h"
#include "core/base/text.h"

namespace quillaro::app {
namespace {

using Kind = SoundSynth::Name::Kind;
SoundSynth::Name sound(Kind kind) { return SoundSynth::Name::of(kind); }

// Codex runs no hook until the user trusts them in Codex, which asks as it starts.
const QString codexTrustStep =
    QStringLiteral("Codex needs your OK once · start codex and choose \"Trust all and continue\", or type /hooks");
const QString codexRunsUntrusted =
    QStringLiteral("Codex is running without Quillaro · in Codex choose \"Trust all and continue\", or type /hooks");

// Trims white space and line breaks at both ends.
QString trimmedText(const QString& text) { return QString::fromStdString(std::string(trimmed(text.toStdString()))); }

// The wheel and touchpad over the ring.
constexpr double kPointsPerStep = 26;  // a touchpad reports points, a wheel lines
constexpr double kOverrun = 0.4;       // the ring stretches this far past either end before it snaps
// Every wheel event cancels this wait and starts it again, so the ring snaps to a whole entry only
// once the events stop coming. The shorter wait below applies when the event itself says the
// gesture has ended.
constexpr double kSnapAfter = 0.13;
constexpr double kSnapAfterEnd = 0.02;

// Whether `chat` needs the user for more than the request `answered` showed:
// the store may not say yet that it was answered, and a chat may ask again
// at once (another of its sub-agents, maybe for the same command).
bool needsYouBeyond(const Session& chat, const Session& answered) {
    if (!app::needsYou(chat.status)) return false;
    // The answered chat counts again only with a request ID that differs from the answered one.
    // After r1 in chat A, A still showing r1 or no ID gives false, A showing r2 gives true, and
    // another chat that needs the user gives true.
    return chat.id != answered.id || (chat.requestID && chat.requestID != answered.requestID);
}

}  // namespace

PopupModel::PopupModel(Ports ports, QObject* parent)
    : QObject(parent), ports_(ports),
      handoff_(std::make_unique<HandoffModel>(ports.scheduler, ports.runner, ports.clipboard, ports.clock)),
      chips_(ports.drafts),
      confirm_(ports.scheduler) {
    // Qt calls directly connected slots in the order they were connected, so updateSight has to be
    // connected here, in the constructor, to run ahead of the slots that views connect later.
    connect(&confirm_, &AllowConfirm::changed, this, &PopupModel::changed);
    // Before any view hears of a change, the sight knows what the bar shows now.
    connect(this, &PopupModel::changed, this, &PopupModel::updateSight);
    // The callbacks below capture a bare this, which holds because the model owns the hand-off.
    // Each stage plays one note higher than the last: stage 0 plays note 1, stage 1 note 2.
    // Outside the gathering phase a stage change is silent.
    handoff_->stageChanged = [this](int stage) {
        if (handoff_->phase() == HandoffModel::Phase::gathering) playInterface(SoundSynth::Name::note(stage + 1), 0.4f);
    };
    handoff_->phaseChanged = [this](HandoffModel::Phase phase) {
        if (phase == HandoffModel::Phase::ready) playInterface(sound(Kind::pop), 0.5f);
        if (phase == HandoffModel::Phase::copied) playInterface(sound(Kind::success), 0.55f);
    };
    handoff_->changed = [this] { emit changed(); };
}

PopupModel::~PopupModel() {
    // The tasks in pending_ capture a bare this, so one that ran after the model was gone would
    // touch freed memory. They have to be cancelled here.
    for (auto task : pending_) ports_.scheduler.cancel(task);
    ports_.scheduler.cancel(snapTask_);
}

// ---- Derived ----

void PopupModel::readChats() {
    chats_ = Ring::ordered(ports_.store.sessions());
    // The cache in entries_ is checked against the query only, so new chats under the same query
    // would go unnoticed unless it is dropped here.
    entries_.reset();
}

// While the new-chat card is open the field holds the new chat's first
// message, never a search.
bool PopupModel::searching() const { return !newChat_ && Ring::searching(query_); }

std::optional<Agent> PopupModel::scopedAgent() const { return Ring::scopedAgent(scope_, chats()); }

// The reference lasts only until the list is made again. A caller must not go on using it after
// changing the chats, the scope, the query or whether the ring is open and then calling something
// that reads the entries.
const std::vector<DialEntry>& PopupModel::entries() const {
    // Read many times per change; made again only when the chats or the query changed.
    const auto held = heldChat();
    // This whole value is the key of the cache, so anything that affects which entries are listed
    // has to be part of it. A chat with a message in the making outranks the preferred one, and
    // the text of the new-chat card is left out.
    const RingQuery query{newChat_ ? QString() : query_, expanded_, scope_, held ? held : preferredChat_};
    if (!entries_ || entriesFor_ != query) {
        entries_ = Ring::entries(chats_, query);
        entriesFor_ = query;
    }
    return *entries_;
}

int PopupModel::chatCountInScope() const {
    const auto agent = scopedAgent();
    if (!agent) return 0;
    const auto& all = chats();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Session& s) { return s.agent == *agent; }));
}

int PopupModel::selectedIndex() const { return Ring::selectedIndex(pos_, entries().size()); }

// Returns a copy, so callers can keep using it after the entries are rebuilt. It is empty only
// when the ring lists nothing. For an agent entry, target is one of that agent's chats, which is
// why most callers need not ask which kind of entry it is.
std::optional<DialEntry> PopupModel::targetEntry() const {
    const auto& list = entries();
    if (list.empty()) return std::nullopt;
    return list[static_cast<size_t>(Ring::selectedIndex(pos_, list.size()))];
}

// The request the bar shows, not just any in the store: the ring must be open, the hand-off off,
// and the selected chat must be asking with a command. The new-chat card closes the ring, so no
// request shows there either. Marks such as typedOver_, shownCutFor_ and growthFor_ are compared
// with this request, so they lapse by themselves when another takes its place.
std::optional<Session> PopupModel::permission() const {
    if (handoff_->phase() != HandoffModel::Phase::off || !expanded_) return std::nullopt;
    auto target = targetEntry();
    if (!target || target->target.status != SessionStatus::needsPermission || !target->target.command) return std::nullopt;
    return target->target;
}

// Gives the place of the shown request among those of its chat, as in 2 of 3. With three held it
// starts at {1, 3}. After one answer the count is 1, but while the store still shows the answered
// request it is taken back to 0, so {1, 3} stays. Once the store shows the next request with two
// held, it becomes {2, 3}. A single request has no place.
std::optional<std::pair<int, int>> PopupModel::requestPlace() const {
    const auto chat = permission();
    if (!chat) return std::nullopt;
    int answered = answeredInRow_ && answeredInRow_->chat == chat->id ? answeredInRow_->count : 0;
    // The store does not say yet that the last one was answered: it is still that one.
    if (answered > 0 && chat->requestID == answeredInRow_->last) --answered;
    const int of = answered + std::max(chat->heldPermissions, 1);
    if (of < 2) return std::nullopt;
    return std::pair{answered + 1, of};
}

// The counterpart of permission() for a chat that waits for a reply. Both look at the status of
// the same selected chat, so at most one of them has a value.
std::optional<Session> PopupModel::replyRequest() const {
    if (handoff_->phase() != HandoffModel::Phase::off || !expanded_) return std::nullopt;
    auto target = targetEntry();
    if (!target || target->target.status != SessionStatus::waitingReply || !target->target.lastMessage) return std::nullopt;
    return target->target;
}

// The hand-off is asked first and decides alone while it is on. A permission request is coloured
// by the risk found in it, and a reply request comes after that.
PopupAccent PopupModel::accent() const {
    switch (handoff_->phase()) {
        case HandoffModel::Phase::copied: return PopupAccent::copied;
        case HandoffModel::Phase::gathering:
        case HandoffModel::Phase::ready: return handoff_->session() ? PopupAccent::handoffChat : PopupAccent::neutral;
        case HandoffModel::Phase::off: break;
    }
    if (auto chat = permission()) return PermissionRequest(*chat).risk ? PopupAccent::risky : PopupAccent::permission;
    if (replyRequest()) return PopupAccent::reply;
    return PopupAccent::neutral;
}

bool PopupModel::needsYou() const {
    const auto& all = ports_.store.sessions();
    // Looks at all of the store's chats, whatever the ring's scope or search. An error counts here
    // as well, while the test in resetForOpen that opens the ring goes by app::needsYou alone.
    return std::any_of(all.begin(), all.end(),
                       [](const Session& s) { return app::needsYou(s.status) || s.status == SessionStatus::error; });
}

bool PopupModel::wrapsInBar() const {
    // A line break wraps the text at any length. Otherwise it wraps from one grapheme past
    // kWrapLimit, so text of exactly that length still fits on the single line.
    return graphemeCount(query_.toStdString()) > static_cast<size_t>(kWrapLimit) || query_.contains(QLatin1Char('\n'));
}

std::optional<AvatarAnimation> PopupModel::barAnimation() const {
    switch (handoff_->phase()) {
        case HandoffModel::Phase::gathering: return AvatarAnimation::searching;
        case HandoffModel::Phase::ready: return AvatarAnimation::excited;
        case HandoffModel::Phase::copied: return AvatarAnimation::celebrate;
        case HandoffModel::Phase::off: break;
    }
    if (!query_.isEmpty() || pasted() || !attachments().isEmpty()) return AvatarAnimation::listening;
    return std::nullopt;
}

int PopupModel::pastedLines() const {
    if (!pasted()) return 0;
    // Splits at Unicode line breaks as well as the plain ones. Empty parts are skipped, which
    // keeps a CR LF pair from counting twice and leaves blank lines out: "a", CR LF, CR LF, "b"
    // counts as 2.
    static const QRegularExpression lineBreaks(QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    return static_cast<int>(pasted()->split(lineBreaks, Qt::SkipEmptyParts).size());
}

// The first case that fits wins: a drag over the popup, then the new-chat card, the closed ring,
// an empty ring, and last the selected chat. A chat at rest is worded by how it can be continued.
// One that can be replied to and has not ended leaves the switch for the common wording at the
// end.
QString PopupModel::placeholder() const {
    if (dropTargeted_) return QStringLiteral("Drop files to attach");
    if (newChat_)
        return chosenFolder() ? QStringLiteral("First message for %1…").arg(shortName(newAgent_))
                              : QStringLiteral("Pick a folder below");
    if (!expanded_) return QStringLiteral("Search your agents");
    const auto target = targetEntry();
    if (!target) return QStringLiteral("No agents running yet");
    const Session& chat = target->target;
    const QString name = displayName(chat.agent);
    if (chat.status == SessionStatus::ended || chat.status == SessionStatus::finished || chat.status == SessionStatus::idle) {
        switch (ports_.controller.continuePlan(chat)) {
            case ContinuePlan::needsSignIn:
                return QStringLiteral("Sign in to %1 to continue this chat")
                    .arg(chat.agent == Agent::codex ? QStringLiteral("Codex") : QStringLiteral("Claude"));
            case ContinuePlan::openOnly: return QStringLiteral("Open %1 to continue").arg(name);
            case ContinuePlan::stillOpen: return QStringLiteral("Can't reply here · open in %1").arg(name);
            case ContinuePlan::replyNow:
                if (chat.status == SessionStatus::ended) return QStringLiteral("Chat ended · reply to continue it");
                break;
        }
    }
    return chat.status == SessionStatus::waitingReply ? QStringLiteral("Reply to %1…").arg(name)
                                                      : QStringLiteral("Message %1…").arg(name);
}

// Joins what is sent: the pasted text first, then the typed text, with a blank line between, and
// the files added by Attachments::compose. Each part is trimmed and left out when nothing remains,
// so a pasted log with only spaces typed below it sends just the log.
QString PopupModel::fullMessage() const {
    QStringList parts;
    const Chips& chips = shownChips();
    for (const QString& part : {chips.pasted.value_or(QString()), query_}) {
        const QString text = trimmedText(part);
        if (!text.isEmpty()) parts << text;
    }
    return Attachments::compose(parts.join(QStringLiteral("\n\n")), chips.files);
}

// Lists the picked folder first, then the chats' folders in the store's order, each once and at
// most kFolderLimit of them. pickedFolder relies on this order when it sets the index to 0.
// Folders are compared as exact strings, so the same path with and without a trailing slash counts
// as two.
std::vector<QString> PopupModel::folders() const {
    std::vector<QString> out;
    auto add = [&](const QString& folder) {
        if (out.size() < static_cast<size_t>(kFolderLimit) && std::find(out.begin(), out.end(), folder) == out.end())
            out.push_back(folder);
    };
    if (pickedFolder_) add(*pickedFolder_);
    for (const Session& chat : ports_.store.sessions())
        if (chat.projectPath) add(*chat.projectPath);
    return out;
}

std::optional<QString> PopupModel::chosenFolder() const {
    const auto list = folders();
    if (list.empty()) return std::nullopt;
    // The list is built afresh from the store on every call and can be shorter than when settle
    // last clamped the index. An index outside it falls back to the first folder.
    if (folderIndex_ >= 0 && static_cast<size_t>(folderIndex_) < list.size()) return list[static_cast<size_t>(folderIndex_)];
    return list.front();
}

// Stop needs a chat that can be stopped and is busy or asking, End any chat that has not ended.
// Remove is offered in every state, so the list is never empty.
std::vector<ChatAction> PopupModel::chatActions(const Session& chat) const {
    std::vector<ChatAction> out;
    const QString name = displayName(chat.agent);
    if (chat.canStop && (chat.status == SessionStatus::working || chat.status == SessionStatus::needsPermission))
        out.push_back({ChatAction::Kind::stop, "stop.fill", "Stop", "Stop it?", true,
                       QStringLiteral("Stop %1 so it stops using tokens (Ctrl+.)").arg(name)});
    if (chat.status != SessionStatus::ended)
        out.push_back({ChatAction::Kind::end, "power", "End", "End it?", false, "Turn this session off completely"});
    out.push_back({ChatAction::Kind::remove, "trash", "Remove", "Remove?", false,
                   "Take this chat out of Quillaro (Ctrl+R)"});
    return out;
}

std::vector<Agent> PopupModel::railAgents() const {
    const auto& all = chats();
    std::vector<Agent> out;
    for (Agent agent : kAgents) {
        const bool hasChats = std::any_of(all.begin(), all.end(), [&](const Session& s) { return s.agent == agent; });
        const auto state = ports_.store.connection(agent);
        // An agent with chats is listed whatever its connection says. Without chats it needs a
        // known state other than not installed; an agent the store has no state for stays off the
        // rail.
        if (hasChats || (state && *state != ConnectionState::notInstalled)) out.push_back(agent);
    }
    return out;
}

RailPill PopupModel::railPill(std::optional<Agent> agent) const {
    const auto& all = chats();
    RailPill pill;
    pill.agent = agent;
    if (!agent) {
        pill.label = QStringLiteral("All");
        pill.count = static_cast<int>(all.size());
        pill.selected = !scopedAgent();
        pill.live = true;
        pill.detail = QStringLiteral("All platforms");
        return pill;
    }
    // Indexed by the numeric value of Agent, so the order must match the enum. An agent added
    // there needs a label here, or the lookup reads past the end of the array.
    static const char* const labels[] = {"CC", "Cx", "Cu", "AG"};
    pill.label = QString::fromLatin1(labels[static_cast<size_t>(*agent)]);
    pill.count = static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Session& s) { return s.agent == *agent; }));
    pill.selected = scopedAgent() == agent;
    pill.live = pill.count != 0;
    pill.usage = ports_.store.usage(*agent);
    const QString name = displayName(*agent);
    // Known usage takes the detail line ahead of the chat count, even for an agent that has no
    // chats.
    if (pill.usage) pill.detail = UsageStyle::detail(*pill.usage, name);
    else if (pill.count == 0) pill.detail = name + QStringLiteral(" · no chats yet");
    else pill.detail = QStringLiteral("%1 · %2 %3").arg(name).arg(pill.count).arg(pill.count == 1 ? "chat" : "chats");
    return pill;
}

// Never shown for a chat that can be replied to at once. For the others it shows as soon as the
// chat has ended, and otherwise once there is something to send or a send is pending. fullMessage
// is the text of the field on show, whichever chat is passed in.
bool PopupModel::showContinueCard(const Session& chat) const {
    if (ports_.controller.continuePlan(chat) == ContinuePlan::replyNow) return false;
    return chat.status == SessionStatus::ended || !fullMessage().isEmpty() || ports_.controller.pendingSendChat() == chat.id;
}

CardTexts::ContinueCard PopupModel::continueCard(const Session& chat) const {
    return CardTexts::continueCard(chat, ports_.controller.continuePlan(chat),
                                   ports_.controller.pendingSendChat() == chat.id);
}

bool PopupModel::signInRowShown() const { return ports_.store.signedIn(newAgent_) == false; }

// The mark holds the request whose command was cut, not a plain flag, so a mark left from the last
// request says nothing about the next one. allowPressed hands the result to the confirmation.
bool PopupModel::commandShownCut() const {
    const auto chat = permission();
    return chat && shownCutFor_ == AllowConfirm::requestOf(*chat);
}

bool PopupModel::typedSinceRequest() const {
    const auto chat = permission();
    return chat && typedOver_ == AllowConfirm::requestOf(*chat);
}

// Decides what Return does over a request. Clearing the field makes this false, and Return allows
// again. The mark itself stays, so typing anew over the same request counts at once.
bool PopupModel::typingOverRequest() const { return holdsInput() && typedSinceRequest(); }

bool PopupModel::holdsInput() const { return !query_.isEmpty() || !shownChips().isEmpty(); }

// The chat whose unsent text or chips are in the field. It goes by the remembered queryOwner_ and
// must not call inputOwner(): that asks targetEntry(), which asks entries(), which asks this
// method again without end.
std::optional<UUID> PopupModel::heldChat() const {
    if (!expanded_ || !queryChat_ || !queryOwner_) return std::nullopt;
    if (query_.isEmpty() && chips_.of(*queryOwner_).isEmpty()) return std::nullopt;
    return queryChat_;
}

std::optional<Session> PopupModel::continueCardChat() const {
    const auto target = targetEntry();
    if (!target || !expanded_ || newChat_ || handoff_->phase() != HandoffModel::Phase::off || replyRequest() ||
        permission() || !showContinueCard(target->target))
        return std::nullopt;
    return target->target;
}

// ---- Opening and changes ----

void PopupModel::resetForOpen() {
    // A follow-up of the last opening must not close or move this one.
    for (auto task : pending_) ports_.scheduler.cancel(task);
    // Besides the move to the next chat, these tasks include the frames of the button's shake, so
    // shake_ is set back to 0 below in case the last frame never ran.
    pending_.clear();
    movingOn_ = false;
    answeredInRow_.reset();
    shake_ = 0;
    preferredChat_.reset();
    typedOver_.reset();
    // The new opening's bar has not grown yet: nothing in it is seen.
    barShown_ = false;
    chips_.reread();
    cardChips_ = {};
    // A search, and the files and pasted text of no chat.
    const auto bar = ports_.drafts.draft(DraftStore::barKey);
    scope_.reset();
    setPos(0);
    confirm_.disarm();
    handoff_->cancel();
    newChat_ = false;
    folderIndex_ = 0;
    // Has to come before expanded_ is worked out, because that looks through chats_ for drafts,
    // and before showOpenedOn, which looks for its chat among the entries.
    readChats();
    const auto& all = ports_.store.sessions();
    // A search comes back as a search, with what was pasted beside it: the
    // ring stays closed unless a chat needs the user.
    const bool search = bar && (Ring::searching(bar->text) || !chips_.of(DraftStore::barKey).isEmpty());
    // A chat that needs the user opens the ring in any case. Failing that, a saved search keeps it
    // closed even when chats hold drafts. With no search, it opens for a bar draft that is not
    // empty or for any chat with unsent text or chips.
    expanded_ = std::any_of(all.begin(), all.end(), [](const Session& s) { return app::needsYou(s.status); }) ||
                (!search && ((bar && !bar->isEmpty()) || std::any_of(chats_.begin(), chats_.end(), [&](const Session& s) {
                                 return holdsDraft(ChatChips::keyOf(s));
                             })));
    ports_.store.refreshUsage();
    ports_.store.refreshSignIn();
    showOpenedOn();
    // A search shows only on the closed ring: one that this opening does not
    // show is over, and must not come back under the user's next keys when
    // the ring closes.
    if (search && expanded_) putText(DraftStore::barKey, {});
    queryOwner_.reset();  // the field takes its text afresh from the drafts
    queryChat_.reset();
    // followTextOwner returns at once when the owner is the same as before. With the owner cleared
    // just above it always reloads, so text left from the last opening cannot stay in the field.
    followTextOwner();
    // Records the ring as it opens, so that the next settle sees a change only when the entries
    // really differ. It follows the reload of the text, since a search decides which entries there
    // are.
    lastIds_.clear();
    for (const auto& entry : entries()) lastIds_.push_back(entry.id);
    // The user opened the popup for what the glow and the chip had shown a
    // moment; a request that came only as they pressed the shortcut was not shown.
    early_.reset();
    announced_.reset();
    // A request counts as announced once it is at least RequestSight::kLook old. One without a
    // time, or one that came a moment before the popup opened, does not, and updateSight then
    // passes it on as not announced.
    if (const auto chat = barRequest();
        chat && chat->requestedAt && ports_.clock.now() - *chat->requestedAt >= RequestSight::kLook)
        announced_ = RequestSight::Request::of(*chat);
    emit opened();
    emit changed();
}

void PopupModel::cameOnScreen() {
    resetForOpen();
    ports_.controller.hintOnce(QStringLiteral("bar"), barHint());
    if (ports_.store.codexAwaitsTrust()) flash(codexRunsUntrusted, NoticeTone::bad);
}

void PopupModel::showOpenedOn() {
    setPos(0);
    const auto chat = ports_.controller.openedOn();
    if (!chat) return;
    expanded_ = true;
    // Agent entries are passed over even when their target is the wanted chat, since such an entry
    // stands for the whole group. That sends the search on to the agent's own level below.
    auto indexOf = [&]() -> std::optional<int> {
        const auto& list = entries();
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i].isAgent && list[i].target.id == *chat) return static_cast<int>(i);
        return std::nullopt;
    };
    auto index = indexOf();
    if (!index) {
        // Grouped by agent: the chat shows among its agent's.
        const auto& all = chats();
        const auto found = std::find_if(all.begin(), all.end(), [&](const Session& s) { return s.id == *chat; });
        // The chat is no longer in the ring: the position stays at the first entry, with the ring
        // open.
        if (found == all.end()) return;
        scope_ = found->agent;
        index = indexOf();
    }
    if (index) setPos(*index);
}

void PopupModel::storeChanged() {
    // The text the user is typing stays in sight: a request its chat asks
    // meanwhile shows under it rather than taking the bar.
    const bool typing = holdsInput() && (!permission() || typingOverRequest());
    // Taken before readChats, as is the flag above: afterwards permission() would already give the
    // new request, and settle may hand the field to another chat. Only when the owner is still the
    // same is the request marked as typed over.
    const auto owner = queryOwner_;
    readChats();
    settle();
    if (const auto chat = permission(); chat && typing && queryOwner_ == owner && !typingOverRequest())
        typedOver_ = AllowConfirm::requestOf(*chat);
    emit changed();
}

void PopupModel::setBarShown(bool shown) {
    if (barShown_ == shown) return;
    barShown_ = shown;
    updateSight();
}

std::optional<Session> PopupModel::barRequest() const {
    if (auto asking = permission()) return asking;
    return replyRequest();
}

// Tells the sight what the bar shows, at every change. While the bar is not shown yet nothing
// counts as seen, but announced_ is kept, so the request the popup was opened for is still known
// as such when the bar appears.
void PopupModel::updateSight() {
    std::optional<RequestSight::Request> shown;
    if (barShown_) {
        if (const auto chat = barRequest()) shown = RequestSight::Request::of(*chat);
        // Anything else in the bar ends the announcement: a request that comes back moved in.
        if (shown != announced_) announced_.reset();
    }
    sight_.show(shown, ports_.clock.now(), shown && shown == announced_);
    if (!announced_) early_.reset();
    // The exchange empties early_ before the key is played. keyPressed can emit changed, which
    // leads straight back into this method, and a key still stored there would be played again.
    if (early_ && sight_.seen()) keyPressed(*std::exchange(early_, std::nullopt));
}

// Deals with a key that came before its request was seen. If the bar has not appeared and still
// holds the announced request, the key itself is kept, and updateSight plays it once the request
// has been seen. Otherwise only a note of it is kept, from which heldKeyNote asks for a second
// press.
void PopupModel::holdBack(const PopupKey& key, RequestSight::HeldKey sign) {
    const auto chat = barRequest();
    if (!barShown_ && announced_ && chat && RequestSight::Request::of(*chat) == *announced_) {
        early_ = key;
        return;
    }
    sight_.holdBack(std::move(sign));
}

QString PopupModel::heldKeyNote() const {
    const auto& held = sight_.held();
    if (!held || sight_.seen()) return {};
    return QStringLiteral(" · just came: press %1 again to %2").arg(held->key, held->does);
}

// Run after nearly every change, to bring the position, the armed Allow, the folder index and the
// field's text back in line with the entries. It emits nothing, so callers emit changed
// afterwards. It may replace query_, so text that must last has to be saved first.
void PopupModel::settle() {
    // On the closed ring the field holds the bar's search, which decides what
    // the ring lists: the search comes back before the position settles.
    if (!expanded_) followTextOwner();
    const auto& list = entries();
    std::vector<QString> ids;
    for (const auto& entry : list) ids.push_back(entry.id);
    // A message in the making keeps its chat in front, wherever the chat went.
    std::optional<int> heldAt;
    if (const auto held = heldChat()) {
        const auto found = std::find_if(list.begin(), list.end(), [&](const DialEntry& e) { return e.target.id == *held; });
        if (found != list.end()) heldAt = static_cast<int>(found - list.begin());
    }
    if (heldAt && Ring::selectedIndex(pos_, list.size()) != *heldAt) {
        pos_ = *heldAt;
        lastIds_ = ids;
        anchorID_ = ids[static_cast<size_t>(*heldAt)];
    } else if (ids != lastIds_) {
        const int n = static_cast<int>(ids.size());
        // With a different number of entries the position keeps its index, clamped to the new end:
        // position 4 of five entries becomes 2 when three are left. With none left it is 0.
        if (ids.size() != lastIds_.size()) {
            pos_ = n == 0 ? 0 : std::clamp(pos_, 0.0, static_cast<double>(n - 1));
        } else if (expanded_ && anchorID_) {
            auto sorted = [](std::vector<QString> v) {
                std::sort(v.begin(), v.end());
                return v;
            };
            const auto found = std::find(ids.begin(), ids.end(), *anchorID_);
            // The same entries in another order: the selection follows its entry. With B selected
            // in A, B, C, a new order B, A, C moves the position from 1 to 0. If one entry was
            // exchanged for another, the sets differ and the index stays.
            if (sorted(ids) == sorted(lastIds_) && found != ids.end()) {
                const int i = static_cast<int>(found - ids.begin());
                // Left alone when it already selects the right entry, so that a scroll under way
                // keeps its fraction.
                if (Ring::selectedIndex(pos_, ids.size()) != i) pos_ = i;
            }
        }
        lastIds_ = std::move(ids);
        if (!list.empty()) anchorID_ = list[static_cast<size_t>(Ring::selectedIndex(pos_, list.size()))].id;
    }
    // Allow stays armed only for the request it was armed for.
    if (confirm_.isArmed()) {
        const auto shown = permission();
        if (!shown || !confirm_.armed(*shown)) confirm_.disarm();
    }
    const int folderCount = static_cast<int>(folders().size());
    // The inner max keeps the upper bound at 0 when there are no folders, since std::clamp needs a
    // range that is not reversed.
    folderIndex_ = std::clamp(folderIndex_, 0, std::max(folderCount - 1, 0));
    // Needed at the end because the steps above set pos_ directly rather than through setPos, and
    // the field may still hold the text of the chat selected before.
    followTextOwner();
}

void PopupModel::setQuery(const QString& text) {
    if (text == query_) return;
    query_ = text;
    if (handoff_->phase() != HandoffModel::Phase::off) {
        query_.clear();  // the field takes no text while the hand-off card is up
    } else if (!permission() && !expanded_) {
        setPos(0);  // each change of a search selects its first match
    }
    // Saved before settle: that may give the field to another owner, and followTextOwner then
    // overwrites query_ with the other's saved text.
    saveDraft();
    settle();
    emit changed();
}

void PopupModel::setDropTargeted(bool on) {
    dropTargeted_ = on;
    emit changed();
}

void PopupModel::setHover(std::optional<int> index) {
    hover_ = index;
    emit changed();
}

bool PopupModel::keyPressed(const PopupKey& key) {
    // A modifier alone is the start of a key, not one. Any other drops an
    // early answer: the user went on to something else.
    if (!KeyMap::isModifierKey(key.key)) {
        early_.reset();
        sight_.press(ports_.clock.now());
    }
    // Comes after early_ is cleared, so that a holdBack made while this key is handled can store
    // it without its being wiped again.
    const bool used = PopupKeyMap::press(*this, key);
    if (used) emit changed();
    return used;
}

void PopupModel::startTypingOverRequest() {
    const auto chat = permission();
    if (!chat) return;
    typedOver_ = AllowConfirm::requestOf(*chat);
    emit changed();
}

bool PopupModel::scrolled(QPointF point, double deltaY, bool precise, bool ended) {
    const int count = static_cast<int>(entries().size());
    if (handoff_->phase() != HandoffModel::Phase::off || !(expanded_ || searching()) || count == 0 ||
        point.x() <= RingLayout::bandLeft)
        return false;
    const int old = selectedIndex();
    // Lets the position run a little past both ends: with five entries it stays between -0.4 and
    // 4.4. A touchpad's 13 points move it by half an entry, a wheel's single line by a whole one.
    setPos(std::clamp(pos_ - deltaY / (precise ? kPointsPerStep : 1), -kOverrun, count - 1 + kOverrun));
    if (selectedIndex() != old) selectionChanged(selectedIndex());
    ports_.scheduler.cancel(snapTask_);
    QPointer<PopupModel> self(this);
    snapTask_ = ports_.scheduler.after(ended ? kSnapAfterEnd : kSnapAfter, [self] {
        if (!self) return;
        self->snapTask_ = 0;
        // go sets the position to the whole index of the selected entry, which takes back both the
        // fraction and any overrun.
        self->go(self->selectedIndex());
    });
    emit changed();
    return true;
}

void PopupModel::hoverMoved(std::optional<QPointF> point) {
    if (!(expanded_ || searching()) || !point) {
        if (hover_) setHover(std::nullopt);
        return;
    }
    const auto winner = RingLayout::hovered(*point, static_cast<int>(entries().size()), pos_);
    // Sets the hover only when another entry wins, so that moving the pointer within one entry
    // emits no change.
    if (winner != hover_) setHover(winner);
}

void PopupModel::tapCanvas(QPointF point) {
    const bool inRing = (expanded_ || searching()) && RingLayout::inBand(point);
    if (!ports_.controller.pinned() && !inRing) ports_.controller.dismissPopup(true);
}

// ---- Navigation ----

bool PopupModel::handleMove(FieldMove move) {
    // Reports the key as used although nothing moves, so arrows do nothing else while the hand-off
    // card is up.
    if (handoff_->phase() != HandoffModel::Phase::off) return true;
    if (newChat_) {
        const int last = std::max(static_cast<int>(folders().size()) - 1, 0);
        if (move == FieldMove::up) folderIndex_ = std::max(folderIndex_ - 1, 0);
        else if (move == FieldMove::down) folderIndex_ = std::min(folderIndex_ + 1, last);
        else return false;
        emit changed();
        return true;
    }
    // Closed with no search. Down or right then opens the ring at its first entry, up is taken
    // without effect, and left is reported as unused. During a search, left and right are reported
    // as unused too, while up and down still move through the matches.
    const bool collapsed = !expanded_ && !searching();
    auto open = [this] {
        expanded_ = true;
        setPos(0);
        settle();
        emit changed();
        return true;
    };
    switch (move) {
        case FieldMove::up:
            if (!collapsed) go(selectedIndex() - 1);
            return true;
        case FieldMove::down:
            if (collapsed) return open();
            go(selectedIndex() + 1);
            return true;
        case FieldMove::right: {
            if (collapsed) return open();
            if (searching()) return false;
            if (auto target = targetEntry(); target && target->isAgent) drill(target->agent);
            return true;
        }
        case FieldMove::left:
            if (collapsed || searching()) return false;
            // Goes up one level at a time: from one agent's chats to the level above, and only
            // from there to the closed ring.
            if (scopedAgent()) back();
            else {
                expanded_ = false;
                settle();
                emit changed();
            }
            return true;
    }
    return false;
}

// Return takes the first meaning that fits: start the new chat, nothing during a hand-off, answer
// the request, send the message to the selected chat, open the selected entry, or open and close
// the ring. The order matters: a message is never sent while its chat shows a permission request.
void PopupModel::submit() {
    if (newChat_) return startNewChat();
    if (handoff_->phase() != HandoffModel::Phase::off) return;
    if (permission()) {
        if (!typingOverRequest()) return allowPressed();
        // Return after typed text meant to send it: the request it stands over is never its answer.
        return flash(QStringLiteral("Still waiting for your answer: clear the text to allow, %1 denies")
                         .arg(inAppKeyHint(QStringLiteral("⌘D"))),
                     NoticeTone::bad);
    }
    const QString message = fullMessage();
    const auto target = targetEntry();
    if (expanded_ && target && !message.isEmpty()) {
        playInterface(SoundSynth::Name::of(SoundSynth::Name::Kind::snap), 0.45f);
        // Taken before the reply: the store may reorder the ring as it goes out.
        const auto owner = inputOwner();
        const Session chat = target->target;
        // The text and chips are cleared only when the controller accepts the reply. When it does
        // not, they stay in the field.
        if (ports_.controller.reply(chat.id, message)) {
            preferredChat_ = chat.id;
            putText(owner, {});
            putChips(owner, {});
            ++pops_;
            settle();
            // A reply to a chat that waited for it answers it: the popup goes on to the next.
            if (chat.status == SessionStatus::waitingReply) afterAnswer(chat);
            emit changed();
        }
        return;
    }
    if ((expanded_ || searching()) && !entries().empty()) return openSelected();
    toggleDial();
}


// Moves the position together with what hangs on it: the anchor that settle follows when the
// entries are reordered, and the owner of the field's text. It neither settles nor emits, which is
// left to the caller.
void PopupModel::setPos(double pos) {
    pos_ = pos;
    if (auto target = targetEntry()) anchorID_ = target->id;
    followTextOwner();
}

// Clamps rather than wraps, so a step past either end stays there. When the selection changes,
// selectionChanged clears preferredChat_, so a caller that wants a preferred chat has to set it
// after this call, as afterAnswer does.
void PopupModel::go(int index) {
    const int last = std::max(static_cast<int>(entries().size()) - 1, 0);
    const int idx = std::clamp(index, 0, last);
    const int old = selectedIndex();
    setPos(idx);
    if (idx != old) selectionChanged(idx);
    settle();
    emit changed();
}

void PopupModel::selectionChanged(int index) {
    preferredChat_.reset();
    confirm_.disarm();
    // The notes repeat after six entries: index 7 plays note 1 again.
    playUnlessMuted(SoundSynth::Name::note(index % 6), 0.34f);
    ++pops_;
    ++hubKicks_;
}

void PopupModel::toggleDial() {
    expanded_ = !expanded_;
    if (expanded_) setPos(0);
    else scope_.reset();
    playInterface(sound(expanded_ ? Kind::pop : Kind::tick), 0.4f);
    settle();
    emit changed();
}

void PopupModel::openSelected() {
    const auto target = targetEntry();
    if (!target) return;
    if (target->isAgent) return drill(target->agent);
    playInterface(sound(Kind::snap), 0.5f);
    ++hubKicks_;
    ports_.controller.activateTextEntry();
    emit changed();
}

// The body must change the scope and the position before settle runs here, since settle judges the
// entries by the new scope.
void PopupModel::changeLevel(const std::function<void()>& body) {
    body();
    ++levelChanges_;
    playInterface(sound(Kind::pop), 0.4f);
    ++hubKicks_;
    settle();
    emit changed();
}

void PopupModel::drill(Agent agent) {
    changeLevel([&] {
        scope_ = agent;
        hover_.reset();
        setPos(0);
    });
}

void PopupModel::back() {
    const auto from = scopedAgent();
    if (!from) return;
    changeLevel([&] {
        scope_.reset();
        hover_.reset();
        // Asked after the scope is cleared, so the list is of the upper level again and the
        // selection can return to the agent it came from. Coming from the second of three agents
        // gives position 1; an agent not found there gives 0.
        const auto& list = entries();
        std::vector<Agent> agents;
        for (const auto& entry : list)
            if (entry.isAgent) agents.push_back(entry.agent);
        const auto found = std::find(agents.begin(), agents.end(), *from);
        setPos(found == agents.end() ? 0 : static_cast<double>(found - agents.begin()));
    });
}

// Three outcomes: no agent clears the scope, an agent with chats opens the ring on them, and an
// agent without chats changes nothing in the ring but flashes why it has none. Choosing the
// current scope again does nothing.
void PopupModel::selectPlatform(std::optional<Agent> agent) {
    const auto current = scopedAgent();
    if (!agent) {
        if (current)
            changeLevel([&] {
                scope_.reset();
                setPos(0);
                hover_.reset();
            });
        return;
    }
    if (agent == current) return;
    const auto& all = chats();
    if (std::any_of(all.begin(), all.end(), [&](const Session& s) { return s.agent == *agent; })) {
        expanded_ = true;
        changeLevel([&] {
            scope_ = agent;
            setPos(0);
            hover_.reset();
        });
        return;
    }
    const QString name = displayName(*agent);
    QString notice;
    // An agent the store has no state for is treated as not installed.
    switch (ports_.store.connection(*agent).value_or(ConnectionState::notInstalled)) {
        case ConnectionState::connected:
            if (ports_.store.hasBackend() && ports_.store.hasSeenEvents(*agent))
                notice = QStringLiteral("No %1 chats yet · start one and it appears here").arg(name);
            else if (*agent == Agent::codex)
                notice = codexTrustStep;
            else
                notice = QStringLiteral("%1 hasn't sent anything yet · start a new chat in it, or restart it").arg(name);
            break;
        case ConnectionState::disconnected: notice = QStringLiteral("%1 isn't connected · turn it on in Agents").arg(name); break;
        case ConnectionState::hooksDisabled:
            notice = QStringLiteral("%1's own settings turn its hooks off · see Agents").arg(name);
            break;
        case ConnectionState::cannotTell:
            notice = QStringLiteral("Quillaro can't tell if %1 runs its hooks · see Agents").arg(name);
            break;
        case ConnectionState::notInstalled: notice = QStringLiteral("%1 isn't installed on this computer").arg(name); break;
    }
    // The tone is read from the notice's first word. Only the notice that there are no chats yet
    // begins with "No ", so rewording it, or starting another one that way, also changes the tone.
    const bool good = notice.startsWith(QStringLiteral("No "));
    flash(notice, good ? NoticeTone::good : NoticeTone::bad);
}

void PopupModel::cyclePlatform() {
    std::vector<std::optional<Agent>> stops{std::nullopt};
    const auto& all = chats();
    for (Agent agent : kAgents)
        if (std::any_of(all.begin(), all.end(), [&](const Session& s) { return s.agent == agent; })) stops.push_back(agent);
    if (stops.size() < 2) return;
    const auto found = std::find(stops.begin(), stops.end(), scopedAgent());
    // Wraps round: with all, Claude and Codex as stops, the step from Codex is (2 + 1) % 3 = 0,
    // back to all. A scope that is not among the stops goes on to the first agent.
    const size_t next = found == stops.end() ? 1 % stops.size() : (static_cast<size_t>(found - stops.begin()) + 1) % stops.size();
    selectPlatform(stops[next]);
}

// ---- Permission ----

void PopupModel::allowPressed() {
    const auto chat = permission();
    // With no request on show, answer finds none either and returns without effect. Otherwise the
    // confirmation decides whether this press is enough; if not, the error sound and the shake
    // show that nothing was sent.
    if (!chat || confirm_.press(*chat, commandShownCut())) return answer(true);
    playUnlessMuted(sound(Kind::error), 0.5f);
    shakeButton();
    emit changed();
}

void PopupModel::answer(bool allow) {
    const auto chat = permission();
    if (!chat) return;
    confirm_.disarm();
    playUnlessMuted(sound(allow ? Kind::success : Kind::tick), 0.5f);
    ports_.controller.decide(chat->id, allow);
    const int before = answeredInRow_ && answeredInRow_->chat == chat->id ? answeredInRow_->count : 0;
    // Counts answers given in a row to one chat and starts at 1 for another. Keeping the ID of the
    // answered request lets requestPlace tell a store that has not caught up from a new request.
    // The chat is a copy from before decide, so the ID is still the answered one.
    answeredInRow_ = AnsweredInRow{chat->id, before + 1, chat->requestID};
    movingOn_ = true;
    afterAnswer(*chat);
    emit changed();
}

void PopupModel::shakeButton() {
    const double frames[] = {-5, 5, -3, 3, 0};
    // Five frames, the first due at once and the last at 0.2, where the value is 0 and the button
    // is back in place. They go into pending_ so that a new opening or the destructor can cancel
    // them.
    for (int i = 0; i < 5; ++i)
        pending_.push_back(ports_.scheduler.after(i * 0.05, [this, value = frames[i]] {
            shake_ = value;
            emit changed();
        }));
}

// Moves on after a short wait, which gives the store time to report the answer. The first entry in
// the ring's order that needs the user is selected; with none, the popup closes unless it is
// pinned. The answered chat is copied into the task, since the ring may have changed by the time
// it runs.
void PopupModel::afterAnswer(const Session& answered) {
    pending_.push_back(ports_.scheduler.after(kFollowUpAfter, [this, answered] {
        movingOn_ = false;
        // A message the user has begun meanwhile keeps its chat, and the popup.
        if (heldChat()) return emit changed();
        const auto& list = entries();
        for (size_t i = 0; i < list.size(); ++i) {
            // An agent entry stands for each of its chats: it may still show the
            // answered one, or the store may not say yet that it was answered.
            const auto next = list[i].isAgent                            ? nextOfAgent(list[i].agent, answered)
                              : needsYouBeyond(list[i].target, answered) ? std::optional(list[i].target)
                                                                         : std::nullopt;
            if (!next) continue;
            go(static_cast<int>(i));
            // Set after go, which clears it when the selection changes. It then becomes part of
            // the ring's query, so settle works with the entries made for the chat that needs the
            // user.
            preferredChat_ = next->id;
            settle();
            emit changed();
            return;
        }
        // Nothing more was asked meanwhile: what comes later starts a row of its own.
        answeredInRow_.reset();
        if (!ports_.controller.pinned()) ports_.controller.dismissPopup(true);
        emit changed();
    }));
}

std::optional<Session> PopupModel::nextOfAgent(Agent agent, const Session& answered) const {
    // Searches chats_, which is in the ring's order, so the first match is the one that comes
    // first there.
    const auto found = std::find_if(chats_.begin(), chats_.end(),
                                    [&](const Session& s) { return s.agent == agent && needsYouBeyond(s, answered); });
    return found == chats_.end() ? std::nullopt : std::optional(*found);
}

// Leaves the text and chips in the field as they are, unlike submit, because the reply is not made
// from them.
void PopupModel::sendQuickReply(const QString& text) {
    const auto chat = replyRequest();
    if (!chat) return;
    playUnlessMuted(sound(Kind::snap), 0.45f);
    ports_.controller.reply(chat->id, text);
    afterAnswer(*chat);
}

// ---- Chat actions ----

void PopupModel::stopChat(const Session& chat) { ports_.controller.stopSession(chat.id); }

void PopupModel::endChat(const Session& chat) { ports_.controller.endSession(chat.id); }

void PopupModel::removeChat(const Session& chat) {
    playInterface(sound(Kind::tick), 0.4f);
    ports_.controller.removeSession(chat.id);
    // Reads the store at once rather than waiting for storeChanged, so the position below is
    // worked out without the chat. Removing the last of three while it is selected moves the
    // position from 2 to 1; removing the middle one keeps 1, where the next chat now stands.
    readChats();
    // The selection rests on the entry that takes the removed chat's place.
    const int n = static_cast<int>(entries().size());
    setPos(n == 0 ? 0 : std::clamp(pos_, 0.0, static_cast<double>(n - 1)));
    settle();
    emit changed();
}

// ---- Attachments and pasted text ----

std::optional<QString> PopupModel::openForInput() {
    // On the closed ring with no search, opens the ring so that what is added belongs to the
    // selected chat. During a search the ring stays closed, and it joins the bar's own draft.
    if (!expanded_ && !newChat_ && !searching()) expanded_ = true;
    // Over a request's row, what is added is the user's text: the field shows
    // it, the card under the bar the request, and Return sends nothing.
    if (const auto chat = permission()) typedOver_ = AllowConfirm::requestOf(*chat);
    return inputOwner();
}

void PopupModel::attach(const QStringList& files) { attachTo(files, std::nullopt); }

void PopupModel::attachTo(const QStringList& files, std::optional<QString> owner) {
    // Remembered because openForInput may open the ring and mark the request as typed over. If
    // each file turns out to be attached already, both are put back and the attempt leaves no
    // trace.
    const bool wasExpanded = expanded_;
    const auto typedOver = typedOver_;
    if (!owner) owner = openForInput();
    Chips chips = chipsOf(owner);
    QStringList kept;
    for (const QString& file : files)
        if (!chips.files.contains(file) && !kept.contains(file)) kept << file;
    if (kept.isEmpty()) {
        expanded_ = wasExpanded;
        typedOver_ = typedOver;
        return;
    }
    chips.files << kept;
    putChips(owner, chips);
    playInterface(sound(Kind::tick), 0.4f);
    ports_.controller.activateTextEntry();
    settle();
    emit changed();
}

void PopupModel::dropped(const QMimeData& items) {
    // Dropped on a chat, the files join that chat, even when the popup has
    // moved on to another by the time they are read.
    std::optional<QString> owner = inputOwner();
    // Files dropped while the field belongs to the bar are not bound to it. With no owner set,
    // attachTo picks one when they have been read, by where the popup is then.
    if (owner == DraftStore::barKey) owner.reset();
    ports_.attachments.load(items, this, [this, owner](const Attachments::Loaded& loaded) {
        if (const QString notice = loaded.notice(); !notice.isEmpty()) flash(notice, NoticeTone::bad);
        attachTo(loaded.files, owner);
    });
}

void PopupModel::removeAttachment(const QString& file) {
    Chips chips = shownChips();
    chips.files.removeAll(file);
    putChips(inputOwner(), chips);
    emit changed();
}

void PopupModel::showAttachment(const QString& file) { ports_.controller.showAttachment(file); }

void PopupModel::removePasted() {
    Chips chips = shownChips();
    chips.pasted.reset();
    putChips(inputOwner(), chips);
    emit changed();
}

bool PopupModel::pasteKey() {
    paste(Clipboard::Selection::clipboard);
    return true;
}

void PopupModel::pasteSelection() { paste(Clipboard::Selection::primary); }

void PopupModel::paste(Clipboard::Selection selection) {
    if (handoff_->phase() != HandoffModel::Phase::off) return;  // the hand-off card takes no text
    ++pastesComing_;
    // The spot is captured now, before the clipboard answers, so that pasteCame can tell whether
    // the popup has moved on since.
    ports_.clipboard.read(selection, this, [this, spot = pasteSpot()](const ClipboardContents& contents) {
        --pastesComing_;
        pasteCame(contents, spot);
    });
}

void PopupModel::pasteCame(const ClipboardContents& contents, const PasteSpot& spot) {
    // The owner took its time and the popup moved on: the paste goes where it
    // was made, kept there out of sight, rather than where the popup is now.
    const bool here = spot == pasteSpot() && handoff_->phase() == HandoffModel::Phase::off;
    // Without an owner the paste was made in the new-chat card, whose contents are kept in no
    // draft. Once that card is gone there is nowhere to put it, so the user is told, unless the
    // clipboard was empty.
    if (!here && !spot.owner) {
        if (!contents.isEmpty()) flash(QStringLiteral("The paste came after its card closed · paste again"), NoticeTone::bad);
        return;
    }
    const std::optional<QString> elsewhere = here ? std::nullopt : spot.owner;
    // When a clipboard offers several kinds, files come before text, and an image is used only
    // when there is no text.
    if (!contents.files.isEmpty()) {
        const QStringList files = ports_.attachments.keepFiles(contents.files);
        if (!files.isEmpty()) return attachTo(files, elsewhere);
        // Only folders too large to copy: said so, rather than their names pasted.
        Attachments::Loaded refused;
        for (const QUrl& url : contents.files) refused.refused << url.toLocalFile();
        return flash(refused.notice(), NoticeTone::bad);
    }
    const QString& text = contents.text;
    if (text.isEmpty()) {
        const auto file = contents.image.isNull() ? std::nullopt : ports_.attachments.saveImage(contents.image);
        if (file) attachTo({*file}, elsewhere);
        return;
    }
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    if (!text.contains(lineBreak) && graphemeCount(text.toStdString()) <= static_cast<size_t>(kPasteLimit)) {
        // Short text is typed: at the field's caret, or after the text of where it was pasted.
        if (!here) {
            // Appended to the saved draft of the other chat, since the field and its caret now
            // belong to something else.
            putText(elsewhere, savedText(*elsewhere) + text);
            emit changed();
            return;
        }
        startTypingOverRequest();
        emit typePasted(text);
        return;
    }
    const auto owner = here ? openForInput() : elsewhere;
    // Text with a line break or beyond kPasteLimit becomes a chip instead of filling the field. It
    // is joined to the chips already there, so an earlier paste and the files are kept.
    putChips(owner, chipsOf(owner).joined(Chips{text, {}}));
    playInterface(sound(Kind::tick), 0.4f);
    settle();
    emit changed();
}

// ---- Drafts and the new-chat card ----

void PopupModel::saveDraft() { putText(queryOwner_, query_); }

// Names the draft that input belongs to: none for the new-chat card, the selected chat's key on an
// open ring, and the bar's key when the ring is closed or empty. An agent entry gives the key of
// the chat it shows.
std::optional<QString> PopupModel::inputOwner() const {
    if (newChat_) return std::nullopt;
    if (expanded_)
        if (const auto target = targetEntry()) return ChatChips::keyOf(target->target);
    return DraftStore::barKey;
}

QString PopupModel::savedText(const QString& owner) const {
    const auto draft = ports_.drafts.draft(owner);
    return draft ? draft->text : QString();
}

bool PopupModel::holdsDraft(const QString& owner) const {
    return !chips_.of(owner).isEmpty() || !trimmedText(savedText(owner)).isEmpty();
}

void PopupModel::putText(const std::optional<QString>& owner, const QString& text) {
    if (!owner) return;  // the new-chat card's text is never saved
    if (owner == queryOwner_) query_ = text;
    // Starts from the saved draft so that only its text is replaced, and the files and pasted text
    // stored under the same owner stay.
    Draft draft = ports_.drafts.draft(*owner).value_or(Draft{});
    draft.text = text;
    ports_.drafts.save(*owner, draft);
}

// Swaps the field's text when it passes to another owner. The old text is not saved here, since
// setQuery and putText have already written it at each change. The new-chat card has no owner and
// starts with an empty field.
void PopupModel::followTextOwner() {
    const auto owner = inputOwner();
    if (owner == queryOwner_) return;
    // Read before the owner changes: the entries follow the chat of the text.
    std::optional<UUID> chat;
    // The entry can be read without a check: inputOwner gives a key other than the bar's only when
    // there is a target entry.
    if (owner && *owner != DraftStore::barKey) chat = targetEntry()->target.id;
    queryOwner_ = owner;
    queryChat_ = chat;
    query_ = owner ? savedText(*owner) : QString();
}

const Chips& PopupModel::chipsOf(const std::optional<QString>& owner) const {
    return owner ? chips_.of(*owner) : cardChips_;
}

void PopupModel::putChips(const std::optional<QString>& owner, const Chips& chips) {
    if (owner) chips_.put(*owner, chips);
    else cardChips_ = chips;
}

void PopupModel::closeCard() {
    newChat_ = false;
    cardChips_ = {};
}

void PopupModel::toggleNewChat() {
    if (handoff_->phase() != HandoffModel::Phase::off) return;
    playInterface(sound(Kind::tick), 0.4f);
    folderIndex_ = 0;
    if (!newChat_) {
        // What the field held waits in its drafts; a search comes back as a search.
        stash_ = Stash{!Draft{query_, pasted(), attachments()}.isEmpty(), !expanded_ && searching()};
        newChat_ = true;
        expanded_ = false;
        cardChips_ = {};
        // Suggests the agent of the entry at the ring's position, if it is Claude or Codex. For
        // any other, the agent chosen last stays.
        if (auto target = targetEntry(); target && (target->agent == Agent::claude || target->agent == Agent::codex))
            newAgent_ = target->agent;
        ports_.store.refreshSignIn();
    } else {
        closeCard();
        // The ring opens again only if the field held something that was not a search. A held
        // draft gives open, a search or an empty field gives closed; settle then loads the
        // matching text.
        if (stash_) expanded_ = stash_->held && !stash_->search;
        stash_.reset();
    }
    settle();
    emit changed();
}

void PopupModel::chooseAgent(Agent agent) {
    newAgent_ = agent;
    ports_.store.refreshSignIn();
    emit changed();
}

// Takes the index as given; settle clamps it to the folders there are.
void PopupModel::chooseFolder(int index) {
    folderIndex_ = index;
    settle();
    emit changed();
}

void PopupModel::pickedFolder(const QString& folder) {
    pickedFolder_ = folder;
    folderIndex_ = 0;
    ports_.controller.activateTextEntry();
    settle();
    emit changed();
}

template <typename Picker>
auto PopupModel::runPicker(const Picker& picker) {
    auto picked = picker();
    // Closed, the picker leaves the keyboard to the window manager, which
    // gives it to no window of ours; the popup, if it still shows, takes it.
    ports_.controller.activateTextEntry();
    return picked;
}

void PopupModel::pickFolder() {
    if (!folderPicker_) return;
    if (const auto folder = runPicker(folderPicker_)) pickedFolder(*folder);
}

void PopupModel::pickFiles() {
    if (!filePicker_) return;
    attach(runPicker(filePicker_));
}

void PopupModel::closePopup() { ports_.controller.dismissPopup(true); }

void PopupModel::activateTextEntry() { ports_.controller.activateTextEntry(); }

bool PopupModel::pinned() const { return ports_.controller.pinned(); }

void PopupModel::startNewChat() {
    const QString message = fullMessage();
    if (message.isEmpty()) return;
    const auto folder = chosenFolder();
    if (!folder) {
        flash(QStringLiteral("Pick a project folder first"), NoticeTone::bad);
        return pickFolder();
    }
    if (!ports_.store.hasBackend()) return flash(QStringLiteral("Starting chats needs a connected agent."), NoticeTone::bad);
    // The callback may report a failure after this model is gone. The QPointer is null by then,
    // and the notice is dropped.
    QPointer<PopupModel> self(this);
    const StartOutcome outcome = ports_.controller.startChat(newAgent_, *folder, message, [self](const QString& text) {
        if (self) self->flash(text, NoticeTone::bad);
    });
    // Returns before the card is closed, so a refused start leaves the message, the chips and the
    // chosen folder in place.
    if (!outcome.started()) return flash(*outcome.unavailable, NoticeTone::bad);
    playInterface(sound(Kind::snap), 0.45f);
    flash(shortName(newAgent_) + QStringLiteral(" is starting…"), NoticeTone::good);
    // The field shows the first chat's draft.
    closeCard();
    stash_.reset();
    expanded_ = true;
    scope_.reset();
    setPos(0);
    settle();
    emit changed();
}

QStringList PopupModel::shownQuickReplies() const { return ports_.store.quickReplies().mid(0, kQuickReplyKeys); }

void PopupModel::openChatWindow() {
    const auto target = targetEntry();
    if (!target) return;
    ports_.controller.openChatWindow(target->target.id, SpotlightLayout::chatWindowOrigin());
}

void PopupModel::signInNewAgent() {
    if (ports_.store.hasBackend()) ports_.controller.connectAgent(newAgent_);
}

void PopupModel::openInAgentApp(const Session& chat) { ports_.controller.openInAgentApp(chat.id); }

void PopupModel::connectAgent(Agent agent) { ports_.controller.connectAgent(agent); }

void PopupModel::setCommandShownCut(bool cut) {
    const auto chat = permission();
    if (cut && chat) shownCutFor_ = AllowConfirm::requestOf(*chat);
    else shownCutFor_.reset();
}

void PopupModel::setBarGrowth(double growth) {
    const auto chat = permission();
    const double before = barGrowth();
    if (chat && growth > 0) growthFor_.emplace(AllowConfirm::requestOf(*chat), growth);
    else growthFor_.reset();
    // Compares the growth that takes effect, not the stored one, and is silent when it is the
    // same. A view that reports its growth at each change would otherwise set off the next change
    // itself.
    if (barGrowth() != before) emit changed();
}

double PopupModel::barGrowth() const {
    const auto chat = permission();
    // The growth counts only for the request it was measured for, and not while the user types
    // over that request.
    return chat && !typingOverRequest() && growthFor_ && growthFor_->first == AllowConfirm::requestOf(*chat) ? growthFor_->second : 0;
}

void PopupModel::flash(const QString& text, NoticeTone tone, std::optional<UUID> chat) {
    ports_.controller.flash({text, tone, chat, 0});
}

// ---- Hand-off ----

void PopupModel::startHandoff() {
    expanded_ = true;
    std::optional<Session> chat;
    if (auto target = targetEntry()) chat = target->target;
    else if (const auto& list = entries(); !list.empty()) chat = list.front().target;
    if (!chat) return flash(QStringLiteral("No chat to hand off yet"), NoticeTone::bad);
    playInterface(sound(Kind::eyesOpen), 0.4f);
    confirm_.disarm();
    QPointer<PopupModel> self(this);
    handoff_->start(*chat, ports_.store.handoffGather(chat->id), reduceMotion_(), [self] {
        if (self) self->flash(QStringLiteral("Couldn't read that chat's record"), NoticeTone::bad);
    });
    settle();
    emit changed();
}

void PopupModel::handoffSave() {
    const auto& chat = handoff_->session();
    if (!chat || !handoff_->isReady()) return;
    const HandoffSave saved = ports_.store.saveHandoff(handoff_->fullText(), chat->id);
    // The card is told of the outcome either way. The sound goes by whether a name came back: a
    // tick if so, the error sound if not.
    handoff_->noteSaved(saved.name, saved.error);
    // A failed write says why, in the toast as well as on the card.
    if (saved.error) flash(*saved.error, NoticeTone::bad, chat->id);
    playInterface(sound(saved.name ? Kind::tick : Kind::error), 0.45f);
}

void PopupModel::handoffOpen(Agent agent) {
    if (ports_.store.hasBackend()) ports_.controller.launchAgent(agent);
    if (!ports_.controller.pinned()) ports_.controller.dismissPopup(false);
}

std::vector<Agent> PopupModel::otherAgents() const {
    std::vector<Agent> out;
    const auto& chat = handoff_->session();
    if (!chat) return out;
    for (Agent agent : kAgents) {
        const auto state = ports_.store.connection(agent);
        // Leaves out the agent the chat comes from and any that is not installed or has no known
        // state. Having chats is not enough here, unlike on the rail.
        if (agent != chat->agent && state && *state != ConnectionState::notInstalled) out.push_back(agent);
    }
    return out;
}

// ---- Sounds ----

void PopupModel::playInterface(SoundSynth::Name name, float volume) {
    if (!ports_.sounds.muted() && ports_.sounds.interfaceSounds()) ports_.sounds.play(name, volume);
}

// Passes over the interface-sounds setting: the notes of the selection, the answers to requests
// and the quick replies are played with that setting off too, and only muting silences them.
void PopupModel::playUnlessMuted(SoundSynth::Name name, float volume) {
    if (!ports_.sounds.muted()) ports_.sounds.play(name, volume);
}

}  // namespace quillaro::app
