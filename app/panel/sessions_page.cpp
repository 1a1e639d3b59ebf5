/*
 * Shows the store's chats in one of two tabs, narrowed by a search text and an agent. Clicks,
 * typing and store signals all end in refresh(), which sets the counts and selections from the
 * store's current lists and passes those lists, still unfiltered, to fillList(). There they are
 * filtered, grouped and given to the animated column as keyed items. The page's own state is tab_
 * and filter_; liveShown_ and firstShown_ are left over from the last fill for the next comparison
 * and for Return.
 */
#include "app/panel/sessions_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

#include "app/kit/hairline.h"
#include "app/kit/icon_button.h"
#include "app/kit/icon_set.h"
#include "app/kit/reply_field.h"
#include "app/kit/section_label.h"
#include "app/look/continuous_corners.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/panel/animated_column.h"
#include "app/kit/empty_state.h"
#include "app/panel/panel_navigator.h"
#include "app/panel/session_row.h"
#include "app/panel/sessions_controls.h"
#include "app/panel/sessions_list.h"
#include "app/store/app_store.h"

namespace quillaro::app {

namespace {

// The search field's capsule with its magnifying glass.
class SearchCapsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, qRound(255 * 0.06)));
        const QRectF box(rect());
        p.drawPath(continuousCapsule(box));
        const double side = IconSet::side(11);
        // The glass sits 12 from the left and centred in height. The search row's left margin in
        // buildControls() repeats this 12 and the glass's side, so the two must change together or
        // the text runs under the glass.
        IconSet::paint(p, QStringLiteral("magnifyingglass"), QRectF(12, (box.height() - side) / 2, side, side), 11,
                       Palette::muted(), QFont::Medium);
    }
};

}  // namespace

SessionsPage::SessionsPage(AppStore& store, PanelNavigator& navigator, QWidget* parent)
    : SessionsPage(store, navigator, Calendar{}, parent) {}

SessionsPage::SessionsPage(AppStore& store, PanelNavigator& navigator, Calendar calendar, QWidget* parent)
    : QWidget(parent), store_(store), navigator_(navigator), calendar_(std::move(calendar)) {
    // The gaps are filled before anything is built, because fillList() uses clock, zone, locale
    // and gate without checking them. Only motion may stay null; it is handed on as it is. The
    // clock and gate are not owned and must outlive the page.
    if (!calendar_.clock) calendar_.clock = &quillaro::SystemClock::shared();
    if (!calendar_.zone) calendar_.zone = [] { return QTimeZone::systemTimeZone(); };
    if (!calendar_.locale) calendar_.locale = [] { return QLocale(); };
    if (!calendar_.gate) calendar_.gate = &MotionGate::shared();
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The controls and the column must exist before the first refresh(), which dereferences the
    // tabs, chips, clear button and column.
    column->addWidget(buildControls());
    column->addWidget(new Hairline(false, this));
    scroll_ = new QScrollArea(this);
    column_ = makeScrollColumn(*scroll_, 2, {8, 0, 8, 8}, calendar_.motion);
    column->addWidget(scroll_, 1);
    connect(&store_, &AppStore::sessionsChanged, this, [this] { refresh(); });
    connect(&store_, &AppStore::historyChanged, this, [this] { refresh(); });
    refresh();
    // Set only after the first refresh(), so that the first fill, whose ids differ from the empty
    // liveShown_, does not count as a move.
    built_ = true;
}

QWidget* SessionsPage::buildControls() {
    auto* controls = new QWidget(this);
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(10);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    liveTab_ = new TabButton(tabTitle(SessionsTab::live), controls, calendar_.motion);
    historyTab_ = new TabButton(tabTitle(SessionsTab::history), controls, calendar_.motion);
    connect(liveTab_, &TabButton::clicked, this, [this] { setTab(SessionsTab::live); });
    connect(historyTab_, &TabButton::clicked, this, [this] { setTab(SessionsTab::history); });
    tabs->addWidget(liveTab_);
    tabs->addWidget(historyTab_);
    tabs->addStretch(1);
    column->addLayout(tabs);

    auto* capsule = new SearchCapsule(controls);
    capsule->setFixedHeight(32);
    auto* searchRow = new QHBoxLayout(capsule);
    searchRow->setContentsMargins(12 + qRound(IconSet::side(11)) + 8, 0, 6, 0);
    searchRow->setSpacing(8);
    search_ = new ReplyField({.mono = false, .fontSize = 12.5, .autofocus = false}, capsule);
    search_->setFixedHeight(18);
    search_->setPlaceholder(QStringLiteral("Search chats"));
    search_->setTextColor(Qt::white);
    search_->setPlaceholderColor(QColor(255, 255, 255, qRound(255 * 0.32)));
    search_->setSubmitsEmpty(false);
    // setQuery() writes the text back into the field; its check for an equal query ends the round
    // trip.
    connect(search_, &ReplyField::boundTextChanged, this, [this](const QString& text) { setQuery(text); });
    connect(search_, &ReplyField::activated, this, [this] { navigator_.activateTextEntry(); });
    // Return opens the first match, as a click on the top row does.
    connect(search_, &ReplyField::submitted, this, [this] {
        // Empty when nothing matches, and Return then does nothing.
        if (firstShown_) navigator_.open(*firstShown_);
    });
    clear_ = new IconButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Clear"), false, capsule);
    connect(clear_, &IconButton::clicked, this, [this] {
        // If the field reports this change, the filter is already empty and the call below returns
        // at once; if it does not, that call clears the filter.
        search_->setBoundText({});
        setQuery({});
    });
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(clear_);
    column->addWidget(capsule);

    auto* chipRow = new QHBoxLayout;
    chipRow->setSpacing(6);
    // No agent stands for "All", which gets no tint. The click handler copies the agent, since it
    // outlives this call, and the pair kept in chips_ lets refresh() match each chip to the
    // filter.
    auto addChip = [&](std::optional<Agent> agent, const QString& label) {
        auto* chip = new AgentChip(label, agent ? std::optional(agentTint(*agent)) : std::nullopt, controls,
                                   calendar_.motion);
        connect(chip, &AgentChip::clicked, this, [this, agent] { setAgent(agent); });
        chipRow->addWidget(chip);
        chips_.emplace_back(agent, chip);
    };
    addChip(std::nullopt, QStringLiteral("All"));
    for (Agent agent : kAgents) addChip(agent, chipLabel(agent));
    chipRow->addStretch(1);
    column->addLayout(chipRow);
    return controls;
}

// On a change of tab the filtered live list usually stays the same, so the snappy spring passed
// here is the one fillList() uses.
void SessionsPage::setTab(SessionsTab tab) {
    if (tab == tab_) return;
    tab_ = tab;
    refresh(&Motion::snappy);
}

// Choosing an agent often changes the filtered live list, and then Motion::move replaces the
// snappy spring. With no live chats, for example, the ids stay empty and snappy is used.
void SessionsPage::setAgent(std::optional<Agent> agent) {
    if (agent == filter_.agent) return;
    filter_.agent = agent;
    refresh(&Motion::snappy);
}

void SessionsPage::setQuery(const QString& query) {
    if (query == filter_.query) return;
    // Stored before the field is written: a text signal sent from setBoundText() then finds an
    // equal query and stops, instead of entering here again with the old one.
    filter_.query = query;
    search_->setBoundText(query);
    refresh();
}

void SessionsPage::refresh(const Animation* tapped) {
    const bool live = tab_ == SessionsTab::live;
    // A tap moves the looks with its spring; the first drawing shows them at once.
    liveTab_->setSelected(live, built_);
    historyTab_->setSelected(!live, built_);
    // Both lists hold pointers to sessions and serve this call only; what the page keeps between
    // calls are ids.
    const auto liveList = liveChats(store_.sessions());
    const auto historyList = pointersTo(store_.history());
    // The tab counts ignore search and agent: with 3 live chats and a filter that leaves 1, the
    // Live tab still says 3. The chips below count within the current tab, also before the search
    // is applied.
    liveTab_->setCount(static_cast<int>(liveList.size()));
    historyTab_->setCount(static_cast<int>(historyList.size()));
    const auto& list = live ? liveList : historyList;
    for (auto& [agent, chip] : chips_) {
        chip->setSelected(agent == filter_.agent, built_);
        chip->setCount(chipCount(list, agent));
    }
    clear_->setVisible(!filter_.query.isEmpty());
    fillList(liveList, historyList, tapped);
}

void SessionsPage::fillList(const std::vector<const Session*>& liveList, const std::vector<const Session*>& historyList,
                            const Animation* tapped) {
    const bool live = tab_ == SessionsTab::live;
    // Read once, so the day groups and the age labels agree even if midnight passes during the
    // fill.
    const quillaro::Date now = calendar_.clock->now();
    // Filtered on the History tab too, because the comparison of ids further down needs it
    // whichever tab is shown.
    const auto liveShown = filtered(liveList, filter_);
    const auto shown = live ? liveShown : filtered(historyList, filter_);
    const auto groups = live ? liveSections(shown) : dayGroups(shown, now, calendar_.zone(), calendar_.locale());
    // Taken from the groups rather than from the filtered list, since grouping decides which row
    // is on top. The reset keeps an id from an earlier fill from being opened when nothing
    // matches.
    firstShown_.reset();
    if (!groups.empty() && !groups.front().chats.empty()) firstShown_ = groups.front().chats.front()->id;
    auto items = groupedItems(groups, [this, live, now](const Session& chat, size_t) {
        const auto time = live ? std::nullopt : agoLabel(chat.lastActive, now);
        return keptOrNewRow(*column_, chat, {std::nullopt, false, false, time, {calendar_.clock, calendar_.gate}},
                            navigator_);
    });
    if (shown.empty()) {
        const EmptyStateText text = emptyStateFor(tab_, filter_);
        // The title is part of the key, so a different empty text counts as a different item.
        items.push_back({QStringLiteral("empty:") + text.title, new EmptyState(text)});
    }
    // The rows move whenever the filtered live list changes, on either tab;
    // otherwise a tap's own animation carries the change.
    std::vector<quillaro::UUID> ids;
    for (const Session* chat : liveShown) ids.push_back(chat->id);
    // The order counts as well as the members: going from A, B to B, A is a move.
    const bool moved = built_ && ids != liveShown_;
    liveShown_ = std::move(ids);
    // Stays empty when neither case holds, for example when the store's history changes but the
    // live ids do not; the items are then set without an animation.
    std::optional<AnimatedColumn::Change> change;
    if (moved) change = listChange(Motion::move, *calendar_.gate);
    else if (tapped) change = listChange(*tapped, *calendar_.gate);
    column_->setItems(std::move(items), change);
}

}  // namespace quillaro::app
