/*
 * Builds the three cards and their illustrations, then keeps them current along two paths. Store
 * signals lead to readStore(), which rewrites the first two subtitles; a show or replay() restarts
 * the entrance, whose callback passes its state on to cards, illustrations and faces. Index 0, 1,
 * 2 means agents, sessions, settings throughout, so titles, pages, wells and layout rectangles
 * must keep the same order.
 */
#include "app/panel/home_dashboard.h"

#include <QPainter>
#include <QShowEvent>

#include "app/mascot/quiet_faces.h"
#include "app/panel/agents_illustration.h"
#include "app/panel/home_card.h"
#include "app/panel/home_layout.h"
#include "app/panel/home_subtitles.h"
#include "app/panel/sessions_illustration.h"
#include "app/panel/settings_illustration.h"
#include "app/store/app_store.h"

namespace quillaro::app {

// sources_ is declared before entrance_, so it is already resolved when the entrance takes its
// scheduler; keep that order.
BentoHome::BentoHome(AppStore& store, Actions actions, HomeSources sources, QWidget* parent)
    : QWidget(parent),
      store_(store),
      actions_(std::move(actions)),
      sources_(sources.resolved()),
      entrance_(*sources_.scheduler, [this] { entranceChanged(); }) {
    const char* titles[] = {"Agents", "Sessions", "Settings"};
    const Route::Page pages[] = {Route::Page::agents, Route::Page::sessions, Route::Page::settings};
    for (int i = 0; i < 3; ++i) {
        auto* card = new BentoCard(QString::fromLatin1(titles[i]), i, sources_, this);
        const Route::Page page = pages[i];
        card->setAction(
            [this, page] {
                if (actions_.open) actions_.open(page);
            },
            Route{page, {}});
        cards_[static_cast<size_t>(i)] = card;
    }
    agents_ = new AgentsIllustration(store_, sources_);
    sessions_ = new SessionsIllustration(store_, sources_);
    sessions_->openSession = [this](const quillaro::UUID& id) {
        if (actions_.openSession) actions_.openSession(id);
    };
    settings_ = new SettingsIllustration(store_.settings(), sources_);
    cards_[0]->setWell(agents_);
    cards_[1]->setWell(sessions_);
    cards_[2]->setWell(settings_);
    cards_[2]->setDetail(HomeSubtitles::settingsLine());
    // The signals report only later changes, so the present state is read once by the direct call
    // below.
    connect(&store_, &AppStore::changed, this, &BentoHome::readStore);
    connect(&store_.agents(), &AgentStates::connectionsChanged, this, &BentoHome::readStore);
    readStore();
}

BentoHome::~BentoHome() = default;

void BentoHome::readStore() {
    cards_[0]->setDetail(HomeSubtitles::agentsLine(HomeSubtitles::connectedCount(store_.agents().connections())));
    cards_[1]->setDetail(
        HomeSubtitles::sessionsLine(store_.needsYou().size(), store_.active().size(), store_.recent().size()));
}

// With no introDone callback set, the opening animation counts as unfinished.
void BentoHome::replay() { entrance_.replay(actions_.introDone && actions_.introDone()); }

void BentoHome::entranceChanged() {
    const bool appeared = entrance_.appeared();
    for (BentoCard* card : cards_) card->setAppeared(appeared);
    agents_->setAppeared(appeared);
    sessions_->setAppeared(appeared);
    settings_->setAppeared(appeared);
    QuietFaces::set(*this, entrance_.settled());
}

// A window shown again by the desktop (restored, uncovered) is no new opening.
void BentoHome::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) replay();
}

void BentoHome::resizeEvent(QResizeEvent*) {
    // setRect() also resizes the card's well, so the illustrations need no step of their own here.
    const BentoLayout layout(size());
    cards_[0]->setRect(layout.agents);
    cards_[1]->setRect(layout.sessions);
    cards_[2]->setRect(layout.settings);
}

// The cards' shadows, beneath the cards.
void BentoHome::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A widget cannot paint outside its own rectangle, so the parent draws the shadows;
    // BentoCard::place() requests this repaint as a card moves.
    for (BentoCard* card : cards_) card->paintShadow(p);
}

}  // namespace quillaro::app
