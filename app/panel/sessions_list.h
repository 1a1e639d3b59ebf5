// The live chats grouped "Needs you", "Working" and "Recent", each a
// SessionRow, the first nine numbered with the digit key that opens them
// (the listed order of listed_chats.h). The expanded panel shows it compact
// beside the selected chat. Rebuilt whenever the store's chats change.
#pragma once

#include <QScrollArea>

#include <optional>

#include "app/shell/view_types.h"

namespace quillaro::app {
class AppStore;
class PanelNavigator;
}  // namespace quillaro::app

class SessionsList : public QScrollArea {
public:
    SessionsList(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator, bool compact,
                 QWidget* parent = nullptr);

    void setSelected(std::optional<quillaro::UUID> selected);
    void rebuild();

private:
    quillaro::app::AppStore& store_;
    quillaro::app::PanelNavigator& navigator_;
    bool compact_;
    std::optional<quillaro::UUID> selected_;
};

// A vertical scroll area with no scroll bars shown, its content one column.
QWidget* makeScrollColumn(QScrollArea& area, int spacing, QMargins margins);
