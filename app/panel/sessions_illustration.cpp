#include "app/panel/sessions_illustration.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/kit/hover_tracker.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/panel/home_colors.h"
#include "app/panel/session_card.h"
#include "app/panel/session_card_style.h"
#include "app/store/app_store.h"

namespace quillaro::app {

using quillaro::UUID;

namespace {

constexpr double kListPadding = 8, kListSpacing = 6, kEmptyFace = 52;
// The gaps of a well a little short of its cards close this far, no further.
constexpr double kTightestSpacing = 4;

}  // namespace

SessionsIllustration::SessionsIllustration(AppStore& store, HomeSources sources, QWidget* parent)
    : QWidget(parent), store_(store), sources_(sources.resolved()) {
    emptyFace_ = new StableFace({std::nullopt, 0.2, AvatarAnimation::sleeping, 12, kEmptyFace}, sources_.faces(), this);
    // At 0.8: washed with the well's colour rather than drawn through an effect.
    emptyVeil_ = new FaceVeil(*emptyFace_, [] { return HomeColors::well(); });
    emptyVeil_->setStrength(0.2);
    connect(&store_, &AppStore::sessionsChanged, this, &SessionsIllustration::readStore);
    readStore();
}

void SessionsIllustration::readStore() { showCards(listed_); }

size_t SessionsIllustration::cardsThatFit(int height) {
    const double room = height - 2 * kListPadding + kTightestSpacing;
    return size_t(std::max(0.0, std::floor(room / (SessionCard::height + kTightestSpacing))));
}

// Keeps the card of a chat that stays on show, so its face and motion go on.
void SessionsIllustration::showCards(bool glide) {
    std::vector<Session> shown = SessionCards::shown(store_.needsYou(), store_.active(), store_.recent());
    // Only whole cards: a chat the well has no room for is left out, not cut.
    shown.resize(std::min(shown.size(), cardsThatFit(height())));
    std::vector<SessionCard*> kept;
    for (size_t k = 0; k < shown.size(); ++k) {
        const Session& chat = shown[k];
        auto found = std::find_if(cards_.begin(), cards_.end(), [&](SessionCard* c) { return c->session().id == chat.id; });
        SessionCard* card = nullptr;
        if (found != cards_.end()) {
            card = *found;
            cards_.erase(found);
            card->setSession(chat, static_cast<int>(k));
        } else {
            card = new SessionCard(chat, static_cast<int>(k), sources_, this);
            const UUID id = chat.id;
            card->open = [this, id] {
                if (openSession) openSession(id);
            };
            onHoverAlways(card, [this, id](bool inside) {
                if (inside)
                    setHovered(id);
                else if (hovered_ == id)
                    setHovered(std::nullopt);
            });
            // A chat new to a column on show rises in from the bottom edge;
            // one the well has just made room for is simply there.
            if (glide) card->enterFrom(height());
            card->show();
            if (appeared_) card->setAppeared(true);
        }
        kept.push_back(card);
    }
    for (SessionCard* gone : cards_) {
        if (gone->isVisible()) gone->leave();
        else delete gone;
    }
    cards_ = std::move(kept);
    if (hovered_ && std::none_of(cards_.begin(), cards_.end(), [&](SessionCard* c) { return c->session().id == *hovered_; }))
        hovered_.reset();
    emptyFace_->setVisible(cards_.empty());
    emptyVeil_->setVisible(cards_.empty());
    layoutCards(glide);
    listed_ = true;
    update();
}

void SessionsIllustration::setHovered(std::optional<UUID> id) {
    hovered_ = id;
    for (SessionCard* card : cards_) {
        const bool mine = id && card->session().id == *id;
        card->setHovered(mine, id && !mine);
    }
}

void SessionsIllustration::setAppeared(bool appeared) {
    appeared_ = appeared;
    for (SessionCard* card : cards_) card->setAppeared(appeared);
}

void SessionsIllustration::resizeEvent(QResizeEvent* event) {
    // The chats shown change only when the room does for a card more or less.
    if (cardsThatFit(event->oldSize().height()) == cardsThatFit(height())) {
        layoutCards(false);
    } else if (updatesEnabled()) {
        showCards(false);
    } else {
        // Qt sends a hidden well its last resize as it renders it (a picture
        // of the popup's window, the panel hidden in it), with updates off:
        // a card made now would keep them off and never be drawn, only its
        // shadow. The cards are made on the next turn.
        layoutCards(false);
        QMetaObject::invokeMethod(this, [this] { showCards(false); }, Qt::QueuedConnection);
    }
}

void SessionsIllustration::layoutCards(bool glide) {
    // A well a little short of the full spacing closes the gaps between the
    // cards rather than the padding below the last one, so that card keeps
    // the same margin from the well's edge as the others.
    const double count = static_cast<double>(cards_.size());
    const double spare = height() - 2 * kListPadding - count * SessionCard::height;
    const double spacing = count > 1 ? std::clamp(spare / (count - 1), kTightestSpacing, kListSpacing) : kListSpacing;
    double y = kListPadding;
    for (SessionCard* card : cards_) {
        card->setRest(QRectF(kListPadding, y, width() - 2 * kListPadding, SessionCard::height), glide);
        y += SessionCard::height + spacing;
    }
    const double textHeight = QFontMetricsF(uiFont(10.5, QFont::Medium)).height();
    const double top = (height() - kEmptyFace - 6 - textHeight) / 2;
    emptyFace_->move(qRound((width() - kEmptyFace) / 2), qRound(top));
    emptyVeil_->setGeometry(emptyFace_->geometry());
}

void SessionsIllustration::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (cards_.empty()) {
        p.setFont(uiFont(10.5, QFont::Medium));
        p.setPen(Palette::muted());
        const QRectF below(0, emptyFace_->geometry().bottom() + 1 + 6, width(), 20);
        p.drawText(below, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("No chats yet"));
        return;
    }
    for (SessionCard* card : cards_) card->paintShadow(p);
}

}  // namespace quillaro::app
