// The panel card: the header over the page area. The page area shows the
// home dashboard, the page of the current route grown out of its dashboard
// card (PageReveal) with a bar back to the dashboard, or, while the card is
// expanded, the compact session list beside the selected chat. The shell's
// card window hosts it and calls stateChanged() after the controller's route,
// modes or selection change.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app/kit/animator.h"
#include "app/panel/page_reveal.h"
#include "app/panel/panel_pages.h"

class QLabel;

namespace quillaro::app {
class KeyboardNavigation;
class PageStage;
class PanelHeader;
class SubpageBar;
class SessionsList;
class MotionGate;
class OutlineCut;
class AppStore;
class PanelNavigator;

class PanelCard : public QWidget {
public:
    struct Sources {
        quillaro::app::Scheduler* scheduler = nullptr;  // the GUI thread's by default
        const quillaro::Clock* clock = nullptr;         // the animations' clock by default
        MotionGate* gate = nullptr;                     // reduce motion; the shared gate by default
    };

    PanelCard(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator,
              quillaro::app::PanelPages pages, QWidget* parent = nullptr);
    PanelCard(quillaro::app::AppStore& store, quillaro::app::PanelNavigator& navigator,
              quillaro::app::PanelPages pages, Sources sources, QWidget* parent = nullptr);
    ~PanelCard() override;

    // After any change of the controller's route, modes or selection.
    void stateChanged();
    // A new opening of the panel: the card is kept, its page area starts over
    // (the route's page mounted anew, without a transition).
    void reopen();

    const quillaro::app::PageReveal& reveal() const { return *reveal_; }
    PanelHeader& header() { return *header_; }
    // The mounted page, if any (the chat's detail in the expanded layout).
    QWidget* page() const { return page_; }
    QWidget* dashboard() const { return dashboard_; }
    // The page's layer: the bar and the page, masked by the reveal.
    QWidget* container() const { return container_; }
    SessionsList* expandedList() const { return expandedList_; }
    // Tab, Shift+Tab, Return and Space among the controls the card shows now.
    KeyboardNavigation& keyboard() { return *keyboard_; }

    QSize sizeHint() const override { return {440, 540}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Takes PageComing: the page a pressed dashboard card will open.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    quillaro::app::PageReveal::Context context() const;
    void layoutBody();
    // Shows the store's notice under the header, if there is one.
    void showNotice();
    void applyReveal();
    void showReveal();
    // Builds `route`'s page ahead of its reveal, shown but not seen, so that
    // its widgets are laid out and ready when it grows. Dropped unless its
    // route comes soon.
    void preparePage(const quillaro::app::Route& route);
    void forgetPrepared();
    // Puts `route`'s page in the stage, unless it is there already.
    void mountPage(const quillaro::app::Route& route);
    void unmountPage();
    void buildExpanded();
    void dropExpanded();
    QWidget* makePage(const quillaro::app::Route& route, QWidget* parent);
    // The parts whose controls the keyboard reaches now, in the order it visits them.
    std::vector<QWidget*> keyboardRoots() const;

    quillaro::app::AppStore& store_;
    quillaro::app::PanelNavigator& navigator_;
    quillaro::app::PanelPages pages_;
    MotionGate* gate_;
    quillaro::app::Scheduler& scheduler_;
    const quillaro::Clock* clock_ = nullptr;  // the animations' clock; none for the default
    Animator animator_;
    std::unique_ptr<quillaro::app::PageReveal> reveal_;

    PanelHeader* header_;
    QLabel* notice_;
    QWidget* body_;
    class RevealTile;

    QWidget* dashboard_ = nullptr;
    RevealTile* tile_ = nullptr;    // behind the container, in the reveal's colour
    QWidget* container_ = nullptr;  // the bar and the page, cut to the reveal and faded in
    OutlineCut* cut_ = nullptr;
    SubpageBar* bar_ = nullptr;
    PageStage* stage_ = nullptr;
    QWidget* page_ = nullptr;
    std::optional<quillaro::app::Route> mounted_;
    // Whether the mounted page shows as an open page (not merely prepared).
    bool pageShown_ = false;
    std::optional<quillaro::app::Route> prepared_;
    quillaro::app::Scheduler::Handle dropPrepared_ = 0;
    QWidget* expanded_ = nullptr;
    SessionsList* expandedList_ = nullptr;
    PageStage* detailStage_ = nullptr;
    std::optional<quillaro::UUID> expandedChat_;
    KeyboardNavigation* keyboard_ = nullptr;

    quillaro::app::Route lastRoute_;
    bool lastExpanded_ = false;
    bool synced_ = false;
};

}  // namespace quillaro::app
