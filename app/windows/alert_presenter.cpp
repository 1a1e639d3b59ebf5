#include "app/windows/alert_presenter.h"

#include <algorithm>

#include "app/base/first_frame_gate.h"
#include "app/look/palette.h"
#include "app/mascot/status_mood.h"

namespace quillaro::app {
namespace {

QColor glowColorOf(GlowColor color) {
    switch (color) {
        case GlowColor::amber: return Palette::amber();
        case GlowColor::blue: return Palette::blue();
        case GlowColor::green: return Palette::green();
        case GlowColor::red: return Palette::red();
    }
    return Palette::amber();
}

}  // namespace

AlertPresenter::AlertPresenter(Parts parts)
    : parts_(std::move(parts)),
      glow_(parts_.platform),
      chip_({parts_.platform, parts_.scheduler, parts_.chipView, parts_.keycaps, parts_.changed}) {}

AlertPresenter::~AlertPresenter() {
    for (auto handle : tasks_) parts_.scheduler.cancel(handle);
}

Scheduler::Handle AlertPresenter::schedule(double after, std::function<void()> work) {
    auto handle = std::make_shared<Scheduler::Handle>(0);
    *handle = parts_.scheduler.after(after, [this, handle, work = std::move(work)] {
        std::erase(tasks_, *handle);
        work();
        parts_.changed();
    });
    tasks_.push_back(*handle);
    return *handle;
}

void AlertPresenter::present(const Alert& alert, const AlertDelivery& delivery) {
    // A chip still waiting counts as shown: its entries stay beside the new one.
    std::vector<ChipItem> current = chip_.visible() ? chip_.items() : std::vector<ChipItem>{};
    if (auto waiting = std::exchange(waitingChip_, std::nullopt))
        current = withEntry(std::move(waiting->beside), waiting->alert).value_or(std::vector<ChipItem>{});
    const bool glowing = delivery.glow && glowOnly(*delivery.glow);
    if (!delivery.chip) return;
    if (!glowing) {
        if (auto entries = withEntry(std::move(current), alert)) showChip(std::move(*entries));
        return;
    }
    // The glow is the alert's first answer: the chip (its view made anew, the
    // lists made again to find the chat) comes once the glow's first frame is out.
    waitingChip_ = WaitingChip{alert, std::move(current)};
    FirstFrameGate::shared().whenFree([self = std::weak_ptr(self_), turn = ++chipTurn_] {
        if (auto presenter = self.lock()) (*presenter)->showWaitingChip(turn);
    });
}

void AlertPresenter::showWaitingChip(int turn) {
    if (turn != chipTurn_ || !waitingChip_) return;
    auto waiting = std::exchange(waitingChip_, std::nullopt);
    if (auto entries = withEntry(std::move(waiting->beside), waiting->alert)) showChip(std::move(*entries));
}

std::optional<std::vector<ChipItem>> AlertPresenter::withEntry(std::vector<ChipItem> entries, const Alert& alert) {
    // The lists may not show the request yet (or even its chat): the chat
    // changed with it a moment ago, and a list made before that would read
    // as not waiting and drop the chip at the next refresh.
    parts_.store.refreshChanged();
    const auto& sessions = parts_.store.sessions();
    auto chat = std::find_if(sessions.begin(), sessions.end(),
                             [&](const Session& s) { return s.key && *s.key == alert.key; });
    if (chat == sessions.end()) return std::nullopt;
    // A permission the chat still holds outranks whatever else it says: its
    // main agent's turn may end while its sub-agents' requests wait.
    const bool asks = alert.kind == Alert::Kind::needsPermission || chat->status == SessionStatus::needsPermission;
    ChipItem entry{chat->id,
                   chat->agent,
                   chat->tint,
                   moodOf(chat->status),
                   asks ? SessionStatus::needsPermission : SessionStatus::waitingReply,
                   chat->project,
                   alert.informational ? std::optional<QString>(QString::fromStdString(alert.title)) : std::nullopt,
                   alert.turnEnded && !asks,
                   chat->title};
    std::erase_if(entries, [&](const ChipItem& e) { return e.sessionID == entry.sessionID; });
    entries.push_back(entry);
    return entries;
}

bool AlertPresenter::glowOnly(GlowColor color) {
    if (parts_.reduceMotion() || parts_.opening()) return false;
    hide(false);
    // Lit as it shows: the first frame it maps with is already coming up.
    glow_.show(glowColorOf(color));
    schedule(1.4, [this] { glow_.setLit(false); });
    schedule(1.8, [this] { glow_.hide(); });
    return true;
}

void AlertPresenter::showChip(std::vector<ChipItem> items, bool preview) {
    waitingChip_.reset();
    // The chip replaces the one before; a glow flashing for the same alert goes on.
    chip_.show(std::move(items), preview);
}

void AlertPresenter::hide(bool keepGlow) {
    waitingChip_.reset();
    if (!keepGlow) {
        for (auto handle : tasks_) parts_.scheduler.cancel(handle);
        tasks_.clear();
    }
    chip_.hide();
    if (!keepGlow && !parts_.opening()) glow_.hide();
}

void AlertPresenter::prune() {
    if (!chip_.visible()) return;
    chip_.keepOnly([this](const ChipItem& entry) {
        auto chat = parts_.store.session(entry.sessionID);
        return entry.note || (chat && needsYou(chat->status));
    });
    if (!chip_.visible()) hide(false);
}

void AlertPresenter::demo(SessionStatus status) {
    if (!parts_.store.settings().glowEnabled()) return;
    const auto& sessions = parts_.store.sessions();
    if (sessions.empty()) return;
    auto chat = std::find_if(sessions.begin(), sessions.end(), [&](const Session& s) { return s.status == status; });
    const Session& chosen = chat != sessions.end() ? *chat : sessions.front();
    const Alert::Kind kind = status == SessionStatus::needsPermission ? Alert::Kind::needsPermission
                             : status == SessionStatus::waitingReply  ? Alert::Kind::waitingReply
                             : status == SessionStatus::finished      ? Alert::Kind::finished
                                                                      : Alert::Kind::error;
    glowOnly(AlertPolicy::color(kind));
    if (parts_.store.settings().soundEnabled() && parts_.alertSound) parts_.alertSound(kind);
    if (status == SessionStatus::needsPermission || status == SessionStatus::waitingReply)
        // The face wears the chat's own colour, as the chat the chip opens shows it.
        showChip({ChipItem{chosen.id, chosen.agent, chosen.tint, moodOf(chosen.status), status, chosen.project,
                           std::nullopt, false, chosen.title}},
                 true);
}

}  // namespace quillaro::app
