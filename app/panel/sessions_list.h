// The live chats grouped "Needs you", "Working" and "Recent", each a
// SessionRow, the first nine numbered with the digit key that opens them
// (the listed order of listed_chats.h). The expanded panel shows it compact
// beside the selected chat. Rebuilt whenever the store's chats change; rows
// glide to their new places and come and go with a scale and fade.
#pragma once

#include <QScrollArea>

#include <functional>
#include <optional>

#include "app/panel/animated_column.h"
#include "app/panel/session_row.h"
#include "app/panel/sessions_filter.h"
#include "app/store/view_types.h"

namespace quillaro::app {
class MotionGate;
class AppStore;
class PanelNavigator;

class SessionsList : public QScrollArea {
public:
    // clock: the animations' (the steady clock by default); gate: reduce motion (the shared gate by default).
    SessionsList(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator, bool compact,
                 QWidget* parent = nullptr, const quillaro::Clock* clock = nullptr, MotionGate* gate = nullptr);

    void setSelected(std::optional<quillaro::UUID> selected);
    AnimatedColumn& column() { return *column_; }

private:
    void rebuild(bool animated);

    quillaro::app::AppStore& store_;
    quillaro::app::PanelNavigator& navigator_;
    bool compact_;
    MotionGate* gate_;
    AnimatedColumn* column_;
    std::optional<quillaro::UUID> selected_;
};

// A vertical scroll area with no scroll bars shown, holding one animated column.
AnimatedColumn* makeScrollColumn(QScrollArea& area, int spacing, QMargins margins, const quillaro::Clock* clock);

// The column's key of a chat's row.
QString chatItemKey(const quillaro::app::Session& chat);

// The row the column shows for `chat` when it can show `setup` too (its time
// text renewed), so that a change keeps the rows it does not touch; else a
// new row that opens the chat when clicked.
QWidget* keptOrNewRow(AnimatedColumn& column, const quillaro::app::Session& chat, const SessionRow::Setup& setup,
                      quillaro::app::PanelNavigator& navigator);

// The column's items for groups of chats: each group's label and its rows,
// made by `row` (with the chat's place among all rows); a chat's row keeps its
// key across changes, so it glides rather than reappears.
std::vector<AnimatedColumn::Item> groupedItems(
    const std::vector<quillaro::app::ChatGroup>& groups,
    const std::function<QWidget*(const quillaro::app::Session&, size_t index)>& row);

// How a list changes with `animation`: rows also scale, unless motion is reduced (then a short fade).
AnimatedColumn::Change listChange(const Animation& animation, const MotionGate& gate);

}  // namespace quillaro::app
