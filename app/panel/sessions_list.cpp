#include "app/panel/sessions_list.h"
#include "app/panel/retire_widget.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include "app/kit/section_label.h"
#include "app/panel/empty_state.h"
#include "app/panel/listed_chats.h"
#include "app/panel/panel_navigator.h"
#include "app/panel/session_row.h"
#include "app/panel/sessions_filter.h"
#include "app/shell/app_store.h"

using namespace quillaro::app;

QWidget* makeScrollColumn(QScrollArea& area, int spacing, QMargins margins) {
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidgetResizable(true);
    area.setAttribute(Qt::WA_TranslucentBackground);
    area.viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(content);
    column->setSpacing(spacing);
    column->setContentsMargins(margins);
    area.setWidget(content);
    // The list draws on the card's surface: neither the area nor its content fills.
    content->setAutoFillBackground(false);
    area.viewport()->setAutoFillBackground(false);
    return content;
}

SessionsList::SessionsList(AppStore& store, PanelNavigator& navigator, bool compact, QWidget* parent)
    : QScrollArea(parent), store_(store), navigator_(navigator), compact_(compact) {
    makeScrollColumn(*this, 2, {8, 0, 8, 8});
    connect(&store_, &AppStore::sessionsChanged, this, [this] { rebuild(); });
    rebuild();
}

void SessionsList::setSelected(std::optional<quillaro::UUID> selected) {
    if (selected == selected_) return;
    selected_ = selected;
    rebuild();
}

void SessionsList::rebuild() {
    auto* column = static_cast<QVBoxLayout*>(widget()->layout());
    retireLayoutItems(*column);
    const auto listed = listedChats(store_.sessions());
    size_t index = 0;
    for (const auto& section : liveSections(listed)) {
        column->addWidget(new SectionLabel(section.title, static_cast<int>(section.chats.size())));
        for (const Session* chat : section.chats) {
            // Sections keep the listed order, so the running index is the chat's place in it.
            auto* row = new SessionRow(*chat, {listedDigit(index++), selected_ == chat->id, compact_, std::nullopt});
            connect(row, &SessionRow::clicked, this, [this, id = chat->id] { navigator_.open(id); });
            column->addWidget(row);
        }
    }
    if (listed.empty()) column->addWidget(new EmptyState(allQuiet()));
    column->addStretch(1);
}
