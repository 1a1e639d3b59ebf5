// HandoffCard: the card under the bar once a hand-off is ready. A header
// ("HANDOFF", a note when parts of the chat's record were unreadable, the
// close button), the document's summary rows rising in one after another,
// the two copy buttons, and a row of chips: save as "HANDOFF.md" (with the
// reason when a save failed), then, once copied, "Open" with one chip per
// other agent and "Done". The card changes no state itself: it shows the
// model and calls its callbacks. The widget leaves a margin on every side
// for the card's shadow, so its centre is the card's centre.
#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "app/kit/animator.h"
#include "app/popup/handoff_model.h"
#include "app/popup/spot_theme.h"

class HandoffCopyButton;
class HandoffCloseButton;
class SmallChip;

namespace quillaro::app {

class HandoffCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 442.8;
    static constexpr double margin = 18;  // room for the shadow
    // The card's height for its number of rows (at least one row's worth).
    static double cardHeight(int rows);

    HandoffCard(const HandoffModel& model, QWidget* parent = nullptr, const Clock* clock = nullptr);

    void setScheme(ColorScheme scheme);
    // The agents offered once copied, in order.
    void setOtherAgents(std::vector<Agent> agents);
    // Reads the model again; call on each of its changes.
    void refresh();

    // The card itself, inside the widget.
    QRectF cardRect() const;

    // The sentence shown beside the save chip after a failed save; empty otherwise.
    QString saveProblem() const;
    HandoffCopyButton& quickButton() const { return *quick_; }
    HandoffCopyButton& fullButton() const { return *full_; }
    SmallChip& saveChip() const { return *save_; }
    SmallChip& doneChip() const { return *done_; }
    // One per other agent, present only once copied.
    const std::vector<SmallChip*>& agentChips() const { return agentChips_; }

    std::function<void(bool full)> onCopy;
    std::function<void()> onSave;
    std::function<void(Agent agent)> onOpen;
    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct SaveRow {
        double openLabelX = -1;  // where "Open" stands; negative when it doesn't
        QRectF problem;          // the failed save's sentence; empty when none shows
    };

    void layoutControls();
    void rebuildAgentChips();
    void paintFrame(QPainter& painter, double now);
    void paintHeader(QPainter& painter);
    void paintRows(QPainter& painter, double now);
    void paintSaveRow(QPainter& painter);
    QRectF unreadableRect() const;
    QColor rowTint(const HandoffModel::Row& row) const;
    bool copied() const;

    const HandoffModel& model_;
    const Clock* clock_;
    SpotTheme theme_;
    Animator animator_;
    std::vector<Agent> agents_;
    HandoffCloseButton* close_;
    HandoffCopyButton* quick_;
    HandoffCopyButton* full_;
    SmallChip* save_;
    SmallChip* done_;
    std::vector<SmallChip*> agentChips_;
    std::map<int, AnimatedValue> rowShown_;  // by row id
    AnimatedValue copiedLook_;               // the green border
    SaveRow saveRow_;
    int rowCount_ = -1;
};

}  // namespace quillaro::app
