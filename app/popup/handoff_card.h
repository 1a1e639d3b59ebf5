// HandoffCard: the card under the bar once a hand-off is ready. A header
// ("HANDOFF", a note when parts of the chat's record were unreadable, the
// close button), the document's summary rows rising in one after another,
// the two copy buttons, and a row of chips: save as "HANDOFF.md" (with the
// reason when a save failed), then, once copied, "Open" with one chip per
// other agent and "Done". The card changes no state itself: it shows the
// model and calls its callbacks. The widget leaves a margin on every side
// for the card's shadow, so its centre is the card's centre.
//
// The card comes in growing from 0.97 about its top edge while it drops 10
// into place and fades in, and goes out the same way back; on its way out it
// keeps showing what it last showed and takes no clicks. The save row springs
// to its new layout once copied and eases along when the save chip's title
// changes.
#pragma once

#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "app/kit/animator.h"
#include "app/popup/handoff_model.h"
#include "app/popup/layer_presence.h"
#include "app/popup/spot_theme.h"

namespace quillaro::app {
class HandoffCopyButton;
class HandoffCloseButton;
class SmallChip;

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
    // Reads the model again; call on each of its changes. Ignored while the
    // card goes out: it keeps its last look.
    void refresh();

    // Brings the card in, or takes it out (shorter with reduced motion); once
    // out it hides itself. Out at once while it is not on screen.
    void setPresent(bool present, bool reduceMotion);
    // Whether the card shows: present, or on its way out.
    bool onScreen() const;
    // How far the card has come in, 0 to 1 (a spring may pass 1 a little).
    double presence() const;
    // The number of rows the card is sized for.
    int rowCount() const { return std::max(rowCount_, 0); }

    // The card itself, inside the widget, at rest.
    QRectF cardRect() const;

    // The sentence shown beside the save chip after a failed save; empty otherwise.
    QString saveProblem() const;
    HandoffCopyButton& quickButton() const { return *quick_; }
    HandoffCopyButton& fullButton() const { return *full_; }
    SmallChip& saveChip() const { return *save_; }
    SmallChip& doneChip() const { return *done_; }
    // Where the save row puts one of its chips now: after a copy the row
    // glides to its new layout.
    QRectF chipRect(const SmallChip& chip) const;
    // Where the "Open" label starts, at its vertical middle.
    QPointF openLabelAt() const;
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
    // The save row's moving parts, as offsets from the card's inner left edge.
    // A part that leaves stays where it was while it fades.
    struct SaveRow {
        AnimatedValue saveWidth;
        AnimatedValue openX;
        AnimatedValue open;  // the "Open" label's opacity
        std::vector<AnimatedValue> agentX;
        QRectF problem;      // the failed save's sentence; empty when none shows
    };

    void arrangeSaveRow(bool payloadChanged);
    void placeControls();
    void rebuildAgentChips();
    void paintFrame(QPainter& painter, double now);
    void paintHeader(QPainter& painter);
    void paintRows(QPainter& painter, double now);
    void paintSaveRow(QPainter& painter, double now);
    QRectF unreadableRect() const;
    QColor rowTint(const HandoffModel::Row& row) const;
    bool copied() const;
    bool leaving() const;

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
    LayerPresence* presence_;
    SaveRow saveRow_;
    // What the card last read, kept while it goes out.
    std::vector<HandoffModel::Row> rows_;
    bool copied_ = false;
    QString payload_;  // "Quick" or "Full" while copied
    int rowCount_ = -1;
};

}  // namespace quillaro::app
