#include "app/panel/panel_card.h"
#include "app/panel/retire_widget.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/base/monotonic_clock.h"
#include "app/kit/hairline.h"
#include "app/kit/keyboard_navigation.h"
#include "app/kit/outline_cut.h"
#include "app/look/continuous_corners.h"
#include "app/look/effect_picture.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/look/whole_paths.h"
#include "app/kit/empty_state.h"
#include "app/panel/page_coming.h"
#include "app/panel/page_stage.h"
#include "app/panel/panel_header.h"
#include "app/panel/panel_navigator.h"
#include "app/panel/scale_fade_effect.h"
#include "app/panel/sessions_list.h"
#include "app/panel/sessions_page.h"
#include "app/panel/subpage_bar.h"
#include "app/store/app_store.h"

namespace quillaro::app {

namespace {

constexpr int kListWidth = 272;

// Stands in for a page another part of the application has not plugged in.
QWidget* placeholder(const QString& symbol, const QString& title, QWidget* parent) {
    return new EmptyState({symbol, title, QString()}, parent);
}

// Without the dashboard's own frames, pages grow from its inner area.
QRectF innerArea(const Route&, QSizeF size) { return {12, 4, size.width() - 24, size.height() - 16}; }

}  // namespace

// The tile a page grows in, behind the page: it starts as its dashboard
// card, shape and colour, and ends as the page area's surface. The page
// fades in over it, so the tile shows from the first frame.
class PanelCard::RevealTile : public QWidget {
public:
    explicit RevealTile(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    void set(const QPainterPath& shape, const QColor& colour) {
        if (shape == shape_ && colour == colour_) return;
        shape_ = shape;
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape_, colour_);
    }

private:
    QPainterPath shape_;
    QColor colour_;
};

PanelCard::PanelCard(AppStore& store, PanelNavigator& navigator, PanelPages pages, QWidget* parent)
    : PanelCard(store, navigator, std::move(pages), Sources{}, parent) {}

PanelCard::PanelCard(AppStore& store, PanelNavigator& navigator, PanelPages pages, Sources sources, QWidget* parent)
    : QWidget(parent),
      store_(store),
      navigator_(navigator),
      pages_(std::move(pages)),
      gate_(sources.gate ? sources.gate : &MotionGate::shared()),
      scheduler_(sources.scheduler ? *sources.scheduler : QtScheduler::shared()),
      animator_(this, sources.clock),
      header_(new PanelHeader(store, navigator, this, sources.clock, sources.gate)),
      notice_(new QLabel(this)),
      body_(new QWidget(this)) {
    if (!pages_.revealOrigin) pages_.revealOrigin = innerArea;
    reveal_ = std::make_unique<PageReveal>(scheduler_, sources.clock ? *sources.clock : MonotonicClock::shared(),
                                           pages_.revealOrigin);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->setFont(uiFont(11.5, QFont::Medium));
    notice_->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::amber().name()));
    notice_->setContentsMargins(16, 0, 16, 8);
    notice_->hide();
    column->addWidget(notice_);
    column->addWidget(body_, 1);

    dashboard_ = pages_.home ? pages_.home(body_) : placeholder("square.grid.2x2", "Dashboard", body_);
    tile_ = new RevealTile(body_);
    tile_->hide();
    container_ = new QWidget(body_);
    auto* stack = new QVBoxLayout(container_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    clock_ = sources.clock;
    stage_ = new PageStage(container_, clock_);
    stack->addWidget(stage_, 1);
    cut_ = new OutlineCut(*container_);
    container_->hide();

    // The page area's own size drives its layers (the card's layout sets it).
    body_->installEventFilter(this);
    reveal_->onChange = [this] { applyReveal(); };
    connect(&animator_, &Animator::frame, this, [this] { applyReveal(); });
    connect(&store_, &AppStore::changed, header_, [this] {
        header_->refresh();
        showNotice();
    });
    showNotice();

    lastRoute_ = navigator_.route();
    lastExpanded_ = navigator_.expanded();
    if (lastExpanded_) buildExpanded();
    reveal_->sync(context());
    keyboard_ = new KeyboardNavigation(this, [this] { return keyboardRoots(); });
}

PanelCard::~PanelCard() { scheduler_.cancel(dropPrepared_); }

std::vector<QWidget*> PanelCard::keyboardRoots() const {
    // The expanded layout reads as two columns: the list, then the chat.
    if (expanded_) return {header_, expandedList_, detailStage_};
    if (reveal_->pageOpen()) return {header_, container_};
    return {header_, dashboard_};
}

PageReveal::Context PanelCard::context() const {
    return {navigator_.route(), navigator_.expanded(), navigator_.routeInstant(), gate_->reduceMotion()};
}

void PanelCard::stateChanged() {
    header_->refresh();
    const Route route = navigator_.route();
    const bool expanded = navigator_.expanded();
    if (expanded != lastExpanded_) {
        if (expanded) buildExpanded();
        else dropExpanded();
    }
    if (expanded != lastExpanded_ || route != lastRoute_) {
        // The page prepared for this route is now its page; one for another route goes.
        forgetPrepared();
        keyboard_->restart();
        lastRoute_ = route;
        lastExpanded_ = expanded;
        reveal_->routeChanged(context());
    }
    if (expanded_) {
        const auto selected = navigator_.selectedSession();
        expandedList_->setSelected(selected);
        if (selected != expandedChat_) buildExpanded();
    }
    applyReveal();
}

void PanelCard::reopen() {
    forgetPrepared();
    dropExpanded();
    unmountPage();
    lastRoute_ = navigator_.route();
    lastExpanded_ = navigator_.expanded();
    if (lastExpanded_) buildExpanded();
    reveal_->sync(context());
    applyReveal();
}

void PanelCard::showNotice() {
    const auto& text = store_.panelNotice();
    if (text) notice_->setText(keepPathsWhole(*text));  // it names the file kept aside
    notice_->setVisible(text.has_value());
}

// Once the user has had the panel open with the notice, it has been told.
void PanelCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!notice_->isHidden()) store_.setPanelNotice(std::nullopt);
}

void PanelCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (synced_) return;
    synced_ = true;
    layoutBody();
    reveal_->sync(context());
}

bool PanelCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body_ && event->type() == QEvent::Resize) layoutBody();
    return QWidget::eventFilter(watched, event);
}

void PanelCard::layoutBody() {
    const QRect area(QPoint(0, 0), body_->size());
    reveal_->setBodySize(area.size());
    dashboard_->setGeometry(area);
    tile_->setGeometry(area);
    container_->setGeometry(area);
    if (expanded_) expanded_->setGeometry(area);
    applyReveal();
}

bool PanelCard::event(QEvent* event) {
    if (event->type() != PageComing::type()) return QWidget::event(event);
    event->accept();
    preparePage(static_cast<PageComing*>(event)->route());
    return true;
}

void PanelCard::preparePage(const Route& route) {
    if (expanded_ || reveal_->pageOpen() || route.page == Route::Page::home) return;
    forgetPrepared();
    prepared_ = route;
    // The page's growth draws the dashboard and then the page through
    // pictures of the page area: their memory is made ready meanwhile.
    EffectPicture::makeReady(*dashboard_, devicePixelRatioF(), 2);
    // Long after the press that announced it has played.
    constexpr double kKeepPrepared = 1;
    dropPrepared_ = scheduler_.after(kKeepPrepared, [this] {
        dropPrepared_ = 0;
        prepared_.reset();
        applyReveal();
    });
    applyReveal();
}

void PanelCard::forgetPrepared() {
    scheduler_.cancel(dropPrepared_);
    dropPrepared_ = 0;
    prepared_.reset();
}

void PanelCard::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), Palette::surface());
}

void PanelCard::applyReveal() {
    showReveal();
    // A control whose page went no longer holds the keyboard's ring.
    if (keyboard_) keyboard_->refresh();
}

void PanelCard::showReveal() {
    animator_.setSteady(reveal_->moving());
    if (expanded_) {
        dashboard_->hide();
        tile_->hide();
        container_->hide();
        unmountPage();
        pageShown_ = false;
        expanded_->show();
        return;
    }
    const bool open = reveal_->pageOpen();
    const double progress = reveal_->reveal();
    dashboard_->show();
    setScaleFade(*dashboard_, TileReveal::dashboardOpacity(open, progress), TileReveal::dashboardScale(open, progress));
    // Under an open page, and until it is unmounted, no card can be clicked.
    dashboard_->setAttribute(Qt::WA_TransparentForMouseEvents, open);
    if (!open && !prepared_) {
        tile_->hide();
        container_->hide();
        unmountPage();
        pageShown_ = false;
        return;
    }
    // A prepared page stands as at the start of its reveal, where it is not
    // seen yet, and lets every click through to the dashboard.
    // A page that grows out of the dashboard, or slides in over another, is opened.
    mountPage(open ? reveal_->shown() : *prepared_);
    pageShown_ = open;
    container_->setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    setScaleFade(*container_, TileReveal::containerOpacity(progress), 1, progress < 1);
    const QRectF area(QPointF(0, 0), QSizeF(body_->size()));
    QPainterPath shape;
    if (progress >= 1) {
        shape.addRect(area);
        cut_->setOutline({});
        container_->clearMask();
    } else {
        // Cut smooth; the mask, a pixel wider, only keeps clicks on the tile.
        const QRectF from = open ? reveal_->revealFrom() : pages_.revealOrigin(*prepared_, area.size());
        const QRectF tile = TileReveal::rect(progress, from, area);
        const double radius = TileReveal::cornerRadius(progress);
        shape = continuousRoundedRect(tile, radius);
        cut_->setOutline(shape);
        container_->setMask(
            QRegion(continuousRoundedRect(tile.adjusted(-1, -1, 1, 1), radius + 1).toFillPolygon().toPolygon()));
    }
    // A page only prepared is not there yet: its tile would hide the card it grows from.
    tile_->set(shape, TileReveal::containerBackground(progress));
    tile_->setVisible(open);
    tile_->raise();
    container_->show();
    container_->raise();
}

void PanelCard::mountPage(const Route& shown) {
    if (mounted_ == shown) return;
    // From one page to another the new one slides in; a page that grows
    // out of the dashboard appears in place.
    const bool swapping = mounted_.has_value() && pageShown_;
    mounted_ = shown;
    retireWidget(bar_);
    bar_ = nullptr;
    if (shown.page != Route::Page::session) {
        bar_ = new SubpageBar(QStringLiteral("Dashboard"), [this] { navigator_.back(); }, container_);
        static_cast<QVBoxLayout*>(container_->layout())->insertWidget(0, bar_);
        bar_->show();
    }
    using Entrance = PageStage::Entrance;
    // The slide plays with the route's own change: a spring, or a short fade under reduce motion.
    const bool reduceMotion = gate_->reduceMotion();
    const Entrance entrance = !swapping                 ? Entrance::instant
                              : reduceMotion            ? Entrance::fade
                              : navigator_.navForward() ? Entrance::fromRight
                                                        : Entrance::fromLeft;
    stage_->setPage(makePage(shown, stage_), entrance, reduceMotion ? Animation::easeOut(0.15) : Motion::move);
    page_ = stage_->page();
}

void PanelCard::unmountPage() {
    if (!mounted_) return;
    mounted_.reset();
    page_ = nullptr;
    retireWidget(bar_);
    bar_ = nullptr;
    stage_->clear();
}

QWidget* PanelCard::makePage(const Route& route, QWidget* parent) {
    switch (route.page) {
        case Route::Page::session:
            if (pages_.chat) return pages_.chat(route.chat, true, parent);
            return placeholder("bubble.left.and.bubble.right", "Chat", parent);
        case Route::Page::agents:
            return pages_.agents ? pages_.agents(parent) : placeholder("person.2", "Agents", parent);
        case Route::Page::settings:
            return pages_.settings ? pages_.settings(parent) : placeholder("gearshape", "Settings", parent);
        case Route::Page::home:
        case Route::Page::sessions:
        {
            SessionsPage::Calendar calendar;
            calendar.motion = clock_;
            calendar.gate = gate_;
            return new SessionsPage(store_, navigator_, std::move(calendar), parent);
        }
    }
    return nullptr;
}

void PanelCard::buildExpanded() {
    if (!expanded_) {
        expanded_ = new QWidget(body_);
        auto* row = new QHBoxLayout(expanded_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        expandedList_ = new SessionsList(store_, navigator_, true, expanded_, clock_, gate_);
        expandedList_->setFixedWidth(kListWidth);
        row->addWidget(expandedList_);
        row->addWidget(new Hairline(true, expanded_));
        detailStage_ = new PageStage(expanded_, clock_);
        row->addWidget(detailStage_, 1);
        expanded_->setGeometry(QRect(QPoint(0, 0), body_->size()));
    }
    // Another chat picked: the old detail fades out and the new one in.
    const bool fades = detailStage_->page() != nullptr;
    expandedChat_ = navigator_.selectedSession();
    expandedList_->setSelected(expandedChat_);
    QWidget* detail = nullptr;
    if (expandedChat_ && pages_.chat) detail = pages_.chat(*expandedChat_, false, detailStage_);
    else if (expandedChat_) detail = placeholder("bubble.left.and.bubble.right", "Chat", detailStage_);
    else
        detail = new EmptyState({QStringLiteral("rectangle.on.rectangle"), QStringLiteral("Pick a session"),
                                 QStringLiteral("Press 1\u20139 or click one on the left.")},
                                detailStage_);
    detailStage_->setPage(detail, fades ? PageStage::Entrance::fade : PageStage::Entrance::instant, Motion::snappy);
    expanded_->show();
}

void PanelCard::dropExpanded() {
    retireWidget(expanded_);
    expanded_ = nullptr;
    expandedList_ = nullptr;
    detailStage_ = nullptr;
    expandedChat_.reset();
}

}  // namespace quillaro::app
