// The panel card's header: the avatar's free slot, "Quillaro" over the live
// summary, and the card's buttons (back to the dashboard while expanded,
// pin, expand or compact on the sessions page and a chat, close). Dragging it
// moves the card window and arms the controller's pin-on-move.
#pragma once

#include <QWidget>

#include <vector>

#include "app/panel/header_summary.h"

class IconButton;
class PinButton;

namespace quillaro::app {
class AppStore;
class PanelNavigator;
}  // namespace quillaro::app

class PanelHeader : public QWidget {
public:
    PanelHeader(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator, QWidget* parent = nullptr);

    // Reads the controller and the store again.
    void refresh();
    const std::vector<quillaro::app::SummaryItem>& summary() const { return summary_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    quillaro::app::AppStore& store_;
    quillaro::app::PanelNavigator& navigator_;
    std::vector<quillaro::app::SummaryItem> summary_;
    IconButton* grid_;
    PinButton* pin_;
    IconButton* expand_;
    IconButton* close_;
};
