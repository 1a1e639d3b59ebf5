// The sessions page: the Live and History tabs with their counts, a search
// field, the agent chips and the list of the tab (live sections, or the
// history by day) with its empty state. Its tab, search and filter live as
// long as the page; the panel builds a new page on each visit.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/panel/sessions_filter.h"
#include "core/base/clock.h"

class QScrollArea;
class QVBoxLayout;

namespace quillaro::app {
class AgentChip;
class AnimatedColumn;
class Animation;
class MotionGate;
class ReplyField;
class IconButton;
class TabButton;
class AppStore;
class PanelNavigator;

class SessionsPage : public QWidget {
public:
    // The time, zone and locale the history is grouped and aged with.
    struct Calendar {
        const quillaro::Clock* clock = nullptr;  // the system clock by default
        std::function<QTimeZone()> zone;         // the system's zone by default
        std::function<QLocale()> locale;         // the default locale by default
        const quillaro::Clock* motion = nullptr;  // the animations' steady clock by default
        MotionGate* gate = nullptr;               // reduce motion; the shared gate by default
    };

    SessionsPage(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator, QWidget* parent = nullptr);
    SessionsPage(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator, Calendar calendar,
                 QWidget* parent = nullptr);

    quillaro::app::SessionsTab tab() const { return tab_; }
    void setTab(quillaro::app::SessionsTab tab);
    void setAgent(std::optional<quillaro::app::Agent> agent);
    void setQuery(const QString& query);
    ReplyField& searchField() { return *search_; }
    QScrollArea& list() { return *scroll_; }
    AnimatedColumn& column() { return *column_; }

private:
    QWidget* buildControls();
    // `tapped`: the animation of the tap that changed the tab or filter, if one did.
    void refresh(const Animation* tapped = nullptr);
    // From the two tabs' unfiltered lists, as refresh counted them.
    void fillList(const std::vector<const Session*>& liveList, const std::vector<const Session*>& historyList,
                  const Animation* tapped);

    quillaro::app::AppStore& store_;
    quillaro::app::PanelNavigator& navigator_;
    Calendar calendar_;

    quillaro::app::SessionsTab tab_ = quillaro::app::SessionsTab::live;
    quillaro::app::SessionsFilter filter_;

    TabButton* liveTab_ = nullptr;
    TabButton* historyTab_ = nullptr;
    ReplyField* search_ = nullptr;
    IconButton* clear_ = nullptr;
    std::vector<std::pair<std::optional<quillaro::app::Agent>, AgentChip*>> chips_;
    QScrollArea* scroll_ = nullptr;
    AnimatedColumn* column_ = nullptr;
    std::vector<quillaro::UUID> liveShown_;  // the filtered live list's ids, whose change moves the rows
    std::optional<quillaro::UUID> firstShown_;  // the top row, which Return in the search opens
    bool built_ = false;
};

}  // namespace quillaro::app
