// The panel card's header: the avatar's free slot, "Quillaro" over the live
// summary, and the card's buttons (back to the dashboard while expanded,
// pin, expand or compact on the sessions page and a chat, the tray menu's
// items while the desktop shows no tray, close). Dragging it
// moves the card window and arms the controller's pin-on-move. When the
// counts change the summary's numbers roll and its items come, go and
// slide with the snappy spring.
#pragma once

#include <QWidget>

#include <array>
#include <vector>

#include "app/kit/animator.h"
#include "app/kit/rolling_text.h"
#include "app/panel/header_summary.h"

namespace quillaro::app {
class IconButton;
class MotionGate;
class PinButton;
class AppStore;
class PanelNavigator;

class PanelHeader : public QWidget {
public:
    // clock: the animations' (the steady clock by default); gate: reduce motion (the shared gate by default).
    PanelHeader(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator, QWidget* parent = nullptr,
                const quillaro::Clock* clock = nullptr, MotionGate* gate = nullptr);

    // Reads the controller and the store again.
    void refresh();
    const std::vector<quillaro::app::SummaryItem>& summary() const { return summary_; }

    // One item of the summary as drawn at `now`: its text part way through
    // its roll, how far it has come in (0 gone, 1 shown) and its left edge.
    struct ItemLook {
        std::vector<RollingText::Run> runs;
        double presence = 0;
        double x = 0;
    };
    std::vector<ItemLook> summaryAt(double now) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // An item of the summary by its kind, kept while it leaves.
    struct Slot {
        QColor dot;
        RollingText text;
        AnimatedValue presence;
    };

    quillaro::app::AppStore& store_;
    quillaro::app::PanelNavigator& navigator_;
    Animator animator_;
    MotionGate* gate_;
    std::vector<quillaro::app::SummaryItem> summary_;
    std::array<Slot, 3> slots_;  // needing the user, working, all quiet
    bool shown_ = false;
    IconButton* grid_;
    PinButton* pin_;
    IconButton* expand_;
    IconButton* menu_;
    IconButton* close_;
};

}  // namespace quillaro::app
