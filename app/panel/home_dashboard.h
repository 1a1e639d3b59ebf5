// BentoHome: the panel's home page. Three cards in a fixed grid (Agents across
// the top, Sessions bottom left, Settings bottom right), each with a subtitle
// from the store and a live illustration; a click on a card opens its page.
// Each time it comes on screen, and on every new opening of the panel
// (replay()), the cards play their staggered entrance; 4 s later the faces and
// looping drawings under it go quiet, so an idle dashboard paints nothing.
// Showing it (the panel's window opening, the home route coming back) plays
// the entrance; replay() plays it for an opening that shows nothing anew.
// The panel's home route makes it through homePage() (home_page.h).
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "app/panel/home_entrance.h"
#include "app/panel/home_sources.h"
#include "app/store/view_types.h"

namespace quillaro::app {
class AgentsIllustration;
class BentoCard;
class SessionsIllustration;
class SettingsIllustration;
class AppStore;

class BentoHome : public QWidget {
public:
    struct Actions {
        // The page of a clicked card: agents, sessions or settings.
        std::function<void(quillaro::app::Route::Page)> open;
        // A clicked session card's chat.
        std::function<void(const quillaro::UUID&)> openSession;
        // Whether the panel's opening animation has finished (cards then come sooner).
        std::function<bool()> introDone;
    };

    BentoHome(quillaro::app::AppStore& store, Actions actions, HomeSources sources = {}, QWidget* parent = nullptr);
    ~BentoHome() override;

    // Plays the entrance again (a new opening of the panel).
    void replay();

    bool appeared() const { return entrance_.appeared(); }
    bool settled() const { return entrance_.settled(); }
    BentoCard& card(int order) { return *cards_[static_cast<size_t>(order)]; }
    AgentsIllustration& agents() { return *agents_; }
    SessionsIllustration& sessions() { return *sessions_; }
    SettingsIllustration& settings() { return *settings_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void readStore();
    void entranceChanged();

    quillaro::app::AppStore& store_;
    Actions actions_;
    HomeSources sources_;
    HomeEntrance entrance_;
    std::array<BentoCard*, 3> cards_{};
    AgentsIllustration* agents_ = nullptr;
    SessionsIllustration* sessions_ = nullptr;
    SettingsIllustration* settings_ = nullptr;
};

}  // namespace quillaro::app
