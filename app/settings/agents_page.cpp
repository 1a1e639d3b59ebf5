/*
 * Builds the agents page and carries its rows' requests to the store and the store's answers back
 * to the rows. The page keeps which row is open, its plan and flags for work still out, and
 * refresh() hands every row its inputs again. A plan is held twice: as the change itself, for
 * comparing and committing, and as the preview or error text shown. Opening, closing and
 * committing raise a generation number, so the answer to a plan read before them is dropped.
 * Callbacks given to the store hold a QPointer, as the page may be gone when they run.
 */
#include "app/settings/agents_page.h"

#include <QPointer>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/settings/group_card.h"
#include "app/settings/page_scroll.h"
#include "app/settings/page_title.h"
#include "app/settings/symbol_view.h"
#include "app/store/app_store.h"

namespace quillaro::app {

AgentsPage::AgentsPage(AppStore& store, const Clock& clock, QWidget* parent)
    : QWidget(parent), store_(store), clock_(clock) {
    auto* column = scrollingColumn(this, 10);
    scroll_ = findChild<QScrollArea*>();
    // The open row grows as it unfolds and as its plan comes, and the page
    // with it: whichever of the two moves last, the row is kept in view.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (expanded_) keepInView(*rows_.at(*expanded_));
    });
    column->addWidget(new PageTitle(
        "Agents", QString("Quillaro adds hooks to each agent's settings. It never signs in and never calls a model.")));
    auto* card = new GroupCard;
    for (Agent agent : kAgents) {
        if (agent != kAgents.front()) card->addDivider(52);
        AgentRow::Callbacks callbacks{
            .toggleExpanded = [this, agent] { toggle(agent); },
            .commit = [this, agent](ConnectionState target, std::function<void(AgentRow::Outcome)> done) {
                commit(agent, target, std::move(done));
            },
            .recheck = [this] { store_.agents().refreshConnections(); },
        };
        rows_[agent] = new AgentRow(agent, std::move(callbacks));
        rows_[agent]->installEventFilter(this);
        card->column()->addWidget(rows_[agent]);
    }
    column->addWidget(card);
    auto* footer = symbolNote("lock.shield",
                              "A timestamped backup is saved before any change. Disconnect removes only Quillaro's hooks.",
                              10.5, Palette::muted());
    footer->layout()->setContentsMargins(4, 0, 4, 0);
    column->addWidget(footer);
    column->addStretch(1);

    connect(&store_, &AppStore::changed, this, [this] { refresh(); });
    connect(&store_.agents(), &AgentStates::connectionsChanged, this, [this] {
        // A row opened before its state was known got no plan, as readPlan returned at once. The
        // state that arrives here lets it be read.
        rereadPlan(false);
        refresh();
    });
    tick_.setInterval(5'000);
    connect(&tick_, &QTimer::timeout, this, [this] {
        readConnections();
        rereadPlan(true);
        refresh();
    });
    refresh();
}

void AgentsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first beat comes only after a full interval, so the files are read and the rows filled
    // once right away.
    tick_.start();
    readConnections();
    refresh();
}

void AgentsPage::readConnections() {
    // One reading at a time: a file slow to read never piles them up.
    if (reading_) return;
    // Set before the call: if the callback ran at once, setting it afterwards would leave it true
    // for good and block every later reading.
    reading_ = true;
    QPointer<AgentsPage> self(this);
    store_.agents().refreshConnections([self] {
        if (self) self->reading_ = false;
    });
}

void AgentsPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    tick_.stop();
}

// Follows the open row as it changes size. The event is only observed and still reaches the row.
bool AgentsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && expanded_ && watched == rows_.at(*expanded_)) keepInView(*rows_.at(*expanded_));
    return QWidget::eventFilter(watched, event);
}

void AgentsPage::keepInView(QWidget& row) {
    constexpr int kPadding = 14;  // the page's own, above and below
    QScrollBar* bar = scroll_->verticalScrollBar();
    const QRect shown(row.mapTo(scroll_->widget(), QPoint()), row.size());
    // QRect's bottom() is the last row of pixels inside it, so one is added to get the edge below.
    const int top = shown.top() - kPadding, bottom = shown.bottom() + 1 + kPadding;
    const int view = scroll_->viewport()->height();
    int value = bar->value();
    // The foot comes first. With a view of 400 at 0, a row from 300 to 600 scrolls to 200. One
    // from 100 to 700 scrolls to 300 and stays there, as its 600 don't fit and moving up to its
    // top would hide the buttons.
    if (bottom - value > view) value = bottom - view;
    if (top < value && bottom - top <= view) value = top;
    // The bar clamps this to its present range, which may not have grown with the row yet; the
    // rangeChanged connection then calls again.
    bar->setValue(value);
}

std::optional<ConnectionState> AgentsPage::stateOf(Agent agent) const {
    const AgentConnection* connection = store_.agents().connection(agent);
    return connection ? std::optional(connection->state) : std::nullopt;
}

void AgentsPage::toggle(Agent agent) {
    expanded_ = expanded_ == agent ? std::nullopt : std::optional(agent);
    plan_.reset();
    shownPlan_ = {};
    planChanges_ = 0;
    // Must come before readPlan, which takes the new number for its own reading, while an answer
    // for the row just closed still carries the old one.
    ++planGeneration_;
    if (expanded_) readPlan(*expanded_);
    refresh();
    // Opened again before it had folded away, it keeps its size: it is
    // brought into view now.
    if (expanded_) keepInView(*rows_.at(*expanded_));
}

// The change planned is the opposite of the present state: a connected agent gets a plan to
// disconnect. Other states have none, and `read` gets false at once. If the page is gone when the
// answer comes, `read` isn't called.
void AgentsPage::readPlan(Agent agent, std::function<void(bool changed)> read) {
    const auto state = stateOf(agent);
    if (state != ConnectionState::connected && state != ConnectionState::disconnected) {
        if (read) read(false);
        return;
    }
    const bool connecting = state == ConnectionState::disconnected;
    const int generation = planGeneration_;
    planReading_ = true;
    QPointer<AgentsPage> self(this);
    store_.agents().previewConnection(
        agent, connecting ? ConnectionState::connected : ConnectionState::disconnected,
        [self, generation, connecting, read = std::move(read)](Result<ConfigChange> plan) {
            if (!self) return;
            self->planReading_ = false;
            bool changed = false;
            if (generation == self->planGeneration_) {
                if (plan) {
                    // The first plan after opening has nothing to differ from, so it doesn't count
                    // as a change. The count is raised before the preview is made from it: two
                    // differing readings in a row pass 1, then 2.
                    changed = self->plan_ && *self->plan_ != *plan;
                    self->planChanges_ += changed;
                    self->shownPlan_ = HookChangePreview::of(*plan, connecting, self->store_.agents().home().value_or(""),
                                                             self->planChanges_);
                    self->plan_ = std::move(*plan);
                } else {
                    // Only the shown text is replaced. The last plan read stays in plan_, so the
                    // next one that can be read is still compared with it.
                    self->shownPlan_ = QString::fromStdString(plan.error().message);
                }
                self->refresh();
            }
            // Runs for a dropped answer too, with false, so that a failed commit waiting on it
            // still ends.
            if (read) read(changed);
        });
}

void AgentsPage::rereadPlan(bool evenIfShown) {
    if (!expanded_ || planReading_ || committing_ || (plan_ && !evenIfShown)) return;
    readPlan(*expanded_);
}

void AgentsPage::commit(Agent agent, ConnectionState target, std::function<void(AgentRow::Outcome)> done) {
    using Outcome = AgentRow::Outcome;
    // Only the open row's plan can be committed; `done` is called here as well, since the row is
    // waiting for an outcome.
    if (!plan_ || expanded_ != agent) {
        done(Outcome::failed);
        return;
    }
    // A plan read before the write would tell of our own change.
    committing_ = true;
    ++planGeneration_;
    QPointer<AgentsPage> self(this);
    store_.agents().setConnection(agent, target, *plan_, [self, agent, done = std::move(done)](bool ok) {
        if (!self) return done(ok ? Outcome::applied : Outcome::failed);
        self->committing_ = false;
        // The row was closed or another opened meanwhile, so no preview of this agent is left to
        // read again.
        if (self->expanded_ != agent) return done(ok ? Outcome::applied : Outcome::failed);
        if (ok) {
            // This agent's row is known to be open here, so toggling closes it and clears the plan
            // just applied.
            self->toggle(agent);
            return done(Outcome::applied);
        }
        // The file may have changed since: the plan as it is now, which says so.
        self->readPlan(agent, [done](bool changed) { done(changed ? Outcome::changed : Outcome::failed); });
    });
}

void AgentsPage::refresh() {
    const Date now = clock_.now();
    for (auto [agent, row] : rows_) {
        AgentRow::Inputs inputs;
        if (const AgentConnection* connection = store_.agents().connection(agent)) {
            inputs.state = connection->state;
            inputs.reason = connection->reason;
            inputs.setting = connection->setting;
        }
        inputs.heard = store_.agents().lastEventDate(agent);
        inputs.formatChanged = store_.agents().needsUpdate(agent);
        inputs.runningUnheard = agent == Agent::codex && store_.agents().codexAwaitsTrust();
        inputs.expanded = expanded_ == agent;
        // The other rows keep the variant's empty first alternative.
        if (inputs.expanded) inputs.plan = shownPlan_;
        row->setInputs(inputs, now);
    }
}

}  // namespace quillaro::app
