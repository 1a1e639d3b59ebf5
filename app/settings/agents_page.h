// The agents page: the four agents, one row each, with their connection
// state and when each was last heard from. At most one row is open; opening
// a connected or disconnected row reads the connection manager's plan for
// the change, and its confirm applies exactly that plan through the store.
// The rows are read again on every change the store publishes and every
// 5 s while the page is shown: a hook call that changes no chat publishes
// nothing, and the last-heard texts move on with time. The agents' files are
// read again (in the background) as the page shows and on that beat, as the
// user or another program may change them any time (an agent rewrites its
// own settings): an open preview is then made again from the file as it is,
// and says that it changed. Never while the page is hidden.
// The row that opens scrolls into view, so a short page (a laptop's screen)
// shows its preview's buttons.
#pragma once

#include <QTimer>
#include <QWidget>

class QScrollArea;

#include <map>
#include <optional>

#include "app/settings/agent_row.h"
#include "core/base/clock.h"
#include "core/connections/config_change.h"

namespace quillaro::app {

class AppStore;

class AgentsPage : public QWidget {
public:
    AgentsPage(AppStore& store, const Clock& clock = SystemClock::shared(), QWidget* parent = nullptr);

    AgentRow* row(Agent agent) const { return rows_.at(agent); }
    std::optional<Agent> expanded() const { return expanded_; }
    void toggle(Agent agent);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // Reads the agents' files again, unless a reading is still out.
    void readConnections();
    // Reads the open row's plan; a plan that differs from the one shown
    // (the file changed meanwhile) replaces it and says so. `read` learns
    // whether it did.
    void readPlan(Agent agent, std::function<void(bool changed)> read = {});
    // Reads the open row's plan again unless a reading or a commit is out:
    // where one shows only `evenIfShown` (the file may have changed since),
    // and always where none could be read yet (the row opened while hooks
    // were off or could not be told, or its read failed), so that a file put
    // right shows its plan without the row being opened again.
    void rereadPlan(bool evenIfShown);
    void commit(Agent agent, ConnectionState target, std::function<void(AgentRow::Outcome)> done);
    // None while the states are still being read.
    std::optional<ConnectionState> stateOf(Agent agent) const;
    // Scrolls the open row into view as it unfolds and grows: whole where it
    // fits, else down to its foot, where its buttons are.
    void keepInView(QWidget& row);

    AppStore& store_;
    const Clock& clock_;
    QScrollArea* scroll_ = nullptr;
    std::map<Agent, AgentRow*> rows_;
    std::optional<Agent> expanded_;
    // The plan the open row shows; a plan read for a row since closed, or
    // before a commit started, is dropped.
    std::optional<ConfigChange> plan_;
    AgentRow::Plan shownPlan_;
    int planGeneration_ = 0;
    bool planReading_ = false;
    // How many times the open row's file changed since it opened: its preview says so.
    int planChanges_ = 0;
    bool committing_ = false;
    QTimer tick_;
    bool reading_ = false;
};

}  // namespace quillaro::app
