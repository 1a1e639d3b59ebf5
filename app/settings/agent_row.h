// One agent's row on the agents page: badge, name, connection status, when
// it was last heard from and a trailing control; open, the hook change
// preview (or how to turn the agent's hooks back on). A confirm runs the
// commit with a spinner in place of the switch and, when it fails, an amber
// line that stays until the next commit. The row decides nothing itself:
// opening, committing and rechecking go through the page's callbacks.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <variant>

#include "app/settings/hook_change_preview.h"
#include "app/store/view_types.h"
#include "core/base/clock.h"

class QLabel;

namespace quillaro::app {
class FittedLabel;
class QVSwitch;
class PillButton;
class Reveal;
class ChangingText;

class ChangePreview;

class AgentRow : public QWidget {
public:
    // The plan of the open row: still being read, ready, or why it can't be made.
    using Plan = std::variant<std::monostate, HookChangePreview, QString>;

    struct Inputs {
        // None while it is still being read.
        std::optional<ConnectionState> state;
        // Why the hooks are off or their state can't be told, and the setting
        // that turns them back on: the core's words.
        QString reason;
        QString setting;
        std::optional<Date> heard;
        bool formatChanged = false;
        // The agent runs without having been heard from (Codex awaiting the user's OK).
        bool runningUnheard = false;
        bool expanded = false;
        Plan plan;
        bool operator==(const Inputs&) const = default;
    };
    // How a commit ended: the change was written; it failed; or the file
    // changed since the preview, so nothing was written and the preview, read
    // again, says so (no failure line then).
    enum class Outcome { applied, failed, changed };
    struct Callbacks {
        std::function<void()> toggleExpanded;
        std::function<void(ConnectionState target, std::function<void(Outcome)> done)> commit;
        std::function<void()> recheck;
    };

    // `motion`: the clock its animations run on (the monotonic one when none).
    AgentRow(Agent agent, Callbacks callbacks, const Clock* motion = nullptr, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs, Date now);
    // Runs a commit towards `target` with the working and failure states.
    void runThen(ConnectionState target);

    Agent agent() const { return agent_; }
    bool working() const { return working_; }
    QString statusText() const;
    // The last-heard or format line; empty when the row doesn't show one.
    QString heardText() const;
    // Empty without a failure.
    QString failureText() const;
    QVSwitch* toggle() const { return switch_; }
    PillButton* fixButton() const { return fix_; }
    ChangePreview* preview() const;
    // The detail's own text when it holds no preview (reading, an error, the hooks-off help).
    QString detailText() const;
    // The open part and the failure line, each unfolding as it comes and goes.
    Reveal* detailReveal() const { return detail_; }
    Reveal* failureReveal() const { return failure_reveal_; }

private:
    // The trailing control's kind: the switch stays (and slides) while only its value changes.
    enum class Trailing { none, toggle, spinner, fix, notInstalled };
    Trailing trailingKind() const;
    // "Fix", or "Details" for a state that can't be told; "Hide" while open.
    QString fixTitle() const;
    void updateTrailing();
    bool switchOn() const;
    void rebuildDetail();
    QWidget* makeDetail();

    Agent agent_;
    Callbacks callbacks_;
    Inputs inputs_;
    bool built_ = false;
    bool working_ = false;
    QString failure_;

    ChangingText* status_;
    FittedLabel* heard_;
    QLabel* note_;
    const Clock* motion_;
    QWidget* trailingHolder_;
    std::optional<Trailing> trailing_;
    QVSwitch* switch_ = nullptr;
    PillButton* fix_ = nullptr;
    Reveal* detail_;
    Reveal* failure_reveal_;
};

}  // namespace quillaro::app
