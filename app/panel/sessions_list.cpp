/*
 * Builds a scrolling column of chat rows and renews it as a whole whenever the store's chats or
 * the selection change. rebuild sorts the listed chats into sections, groupedItems turns these
 * into keyed labels and rows, and keptOrNewRow takes a row from the column again where it still
 * fits. The column then receives the complete new item list, with or without an animation. The
 * helpers take the column and the row maker as arguments, so they do not depend on SessionsList.
 */
#include "app/panel/sessions_list.h"


#include "app/kit/section_label.h"
#include "app/look/motion_gate.h"
#include "app/kit/empty_state.h"
#include "app/panel/panel_navigator.h"
#include "app/panel/sessions_filter.h"
#include "app/store/app_store.h"
#include "app/store/listed_chats.h"

namespace quillaro::app {

AnimatedColumn* makeScrollColumn(QScrollArea& area, int spacing, QMargins margins, const quillaro::Clock* clock) {
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidgetResizable(true);
    area.setAttribute(Qt::WA_TranslucentBackground);
    // The list draws on the card's surface: neither the area nor its content fills.
    area.viewport()->setAutoFillBackground(false);
    auto* column = new AnimatedColumn(spacing, margins, clock);
    area.setWidget(column);
    // Has to come after setWidget, which turns the widget's background filling on.
    column->setAutoFillBackground(false);
    return column;
}

// The prefix keeps chat keys apart from the "group:" and "empty" keys in the same column.
QString chatItemKey(const Session& chat) { return QStringLiteral("chat:") + QString::fromStdString(chat.id.uuidString()); }

QWidget* keptOrNewRow(AnimatedColumn& column, const Session& chat, const SessionRow::Setup& setup,
                      PanelNavigator& navigator) {
    // A successful retime has already put the new time text on the row. If there is no such row,
    // or it refuses, a new one is made under the same key.
    if (auto* kept = dynamic_cast<SessionRow*>(column.view(chatItemKey(chat))); kept && kept->retime(chat, setup))
        return kept;
    auto* row = new SessionRow(chat, setup);
    // The id is captured by value because `chat` is only borrowed for this call. The navigator is
    // captured by reference and must outlive the row; the row as context ends the connection with
    // it.
    QObject::connect(row, &SessionRow::clicked, row, [&navigator, id = chat.id] { navigator.open(id); });
    return row;
}

std::vector<AnimatedColumn::Item> groupedItems(const std::vector<ChatGroup>& groups,
                                               const std::function<QWidget*(const Session&, size_t)>& row) {
    std::vector<AnimatedColumn::Item> items;
    // Runs on across the groups: groups of two and three chats get 0, 1 and 2, 3, 4.
    size_t index = 0;
    for (const auto& group : groups) {
        items.push_back({QStringLiteral("group:") + group.title,
                         new SectionLabel(group.title, static_cast<int>(group.chats.size()))});
        for (const Session* chat : group.chats)
            items.push_back({chatItemKey(*chat), row(*chat, index++)});
    }
    return items;
}

AnimatedColumn::Change listChange(const Animation& animation, const MotionGate& gate) {
    // With reduced motion the caller's animation is dropped altogether.
    if (gate.reduceMotion()) return {Animation::easeOut(0.15), false};
    return {animation, true};
}

SessionsList::SessionsList(AppStore& store, PanelNavigator& navigator, bool compact, QWidget* parent,
                           const quillaro::Clock* clock, MotionGate* gate)
    : QScrollArea(parent),
      store_(store),
      navigator_(navigator),
      compact_(compact),
      gate_(gate ? gate : &MotionGate::shared()),
      column_(makeScrollColumn(*this, 2, {8, 0, 8, 8}, clock)) {
    connect(&store_, &AppStore::sessionsChanged, this, [this] { rebuild(true); });
    // The first fill is put in place at once, so the rows do not all animate in as the list is
    // made.
    rebuild(false);
}

void SessionsList::setSelected(std::optional<quillaro::UUID> selected) {
    if (selected == selected_) return;
    selected_ = selected;
    // Goes through a full rebuild because the selection is part of each row's setup.
    rebuild(false);
}

void SessionsList::rebuild(bool animated) {
    const auto listed = listedChats(store_.sessions());
    // Sections keep the listed order, so the running index is the chat's place in it.
    auto items = groupedItems(liveSections(listed), [this](const Session& chat, size_t index) {
        // With nothing selected the comparison is false for every chat. The empty time text leaves
        // the row to show the chat's last activity.
        return keptOrNewRow(*column_, chat, {listedDigit(index), selected_ == chat.id, compact_, std::nullopt},
                            navigator_);
    });
    if (listed.empty()) items.push_back({QStringLiteral("empty"), new EmptyState(allQuiet())});
    // No change given means that the new items are set without animation.
    column_->setItems(std::move(items), animated ? std::optional(listChange(Motion::move, *gate_)) : std::nullopt);
}

}  // namespace quillaro::app
