/*
 * Lays out the header's buttons, forwards their clicks to the navigator, and paints the title and
 * summary by hand in the free space to their left. State comes back by pull: refresh() reads the
 * navigator and the store, updates the buttons and sets new targets on the summary slots. The
 * animator then moves those slots, and paintEvent() draws them as they stand at its current time.
 * summaryAt() repeats the same horizontal arithmetic without painting, so spacing changed in one
 * has to change in the other.
 */
#include "app/panel/panel_header.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "app/kit/icon_button.h"
#include "app/kit/window_dragger.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/panel/panel_navigator.h"
#include "app/panel/pin_button.h"
#include "app/store/app_store.h"

namespace quillaro::app {

namespace {

// The mascot's slot in the card: x 12, y 10, 32 square.
constexpr int kSlot = 32, kLead = 12, kTop = 10, kBottom = 8, kTrail = 10, kSpacing = 10;

// Built on the first call and then kept, so measuring and painting share one font object.
const QFont& titleFont() {
    static const QFont font = uiFont(14.5, QFont::Bold);
    return font;
}
const QFont& summaryFont() {
    static const QFont font = uiFont(10.5, QFont::DemiBold);
    return font;
}

}  // namespace

PanelHeader::PanelHeader(AppStore& store, PanelNavigator& navigator, QWidget* parent, const quillaro::Clock* clock,
                         MotionGate* gate)
    : QWidget(parent),
      store_(store),
      navigator_(navigator),
      animator_(this, clock),
      gate_(gate ? gate : &MotionGate::shared()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // 10 + 32 + 8 gives a fixed height of 50, whatever the fonts measure.
    setFixedHeight(kTop + kSlot + kBottom);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kLead, kTop, kTrail, kBottom);
    row->setSpacing(kSpacing);
    row->addStretch(1);  // the slot, title and summary are painted
    grid_ = new IconButton(QStringLiteral("square.grid.2x2"), QStringLiteral("Back to the dashboard"), false, this);
    pin_ = new PinButton(navigator.pinned(), this);
    expand_ = new IconButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("Expand"), false, this);
    menu_ = new IconButton(QStringLiteral("ellipsis"), QStringLiteral("Menu"), false, this);
    close_ = new IconButton(QStringLiteral("xmark"), QStringLiteral("Close (Esc)"), false, this);
    for (QWidget* button : std::initializer_list<QWidget*>{grid_, pin_, expand_, menu_, close_}) row->addWidget(button);
    connect(grid_, &IconButton::clicked, this, [this] { navigator_.goHome(); });
    connect(pin_, &PinButton::clicked, this, [this] { navigator_.togglePinned(); });
    connect(expand_, &IconButton::clicked, this, [this] { navigator_.toggleExpanded(); });
    connect(menu_, &IconButton::clicked, this, [this] {
        // Asked for again at each click, because the menu can be gone since refresh() last set the
        // button's visibility.
        QMenu* menu = navigator_.appMenu();
        if (!menu) return;
        // The connection ends after one hide; otherwise each click would add another to the same
        // menu.
        connect(menu, &QMenu::aboutToHide, menu_, [this] { menu_->recheckHover(); }, Qt::SingleShotConnection);
        menu->popup(menu_->mapToGlobal(QPoint(0, menu_->height())));
    });
    connect(close_, &IconButton::clicked, this, [this] { navigator_.dismiss(); });
    new WindowDragger(this, [this] { navigator_.armDrag(); });
    // The first pass runs with shown_ false, so it places the slots without animating them.
    refresh();
}

// Nothing here listens to the store or the navigator, so this has to be called after a change in
// either. Repeated calls are fine: each one sets every button and slot from current state.
void PanelHeader::refresh() {
    const bool expanded = navigator_.expanded();
    const auto page = navigator_.route().page;
    grid_->setVisible(expanded);
    pin_->setPinned(navigator_.pinned());
    expand_->setVisible(page == Route::Page::sessions || page == Route::Page::session);
    expand_->setSymbol(expanded ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                : QStringLiteral("arrow.up.left.and.arrow.down.right"));
    const QString help = expanded ? QStringLiteral("Compact") : QStringLiteral("Expand");
    expand_->setToolTip(help);
    expand_->setAccessibleName(help);
    menu_->setVisible(navigator_.appMenu() != nullptr);
    summary_ = headerSummary(store_.needsYou().size(), store_.active().size());
    // The first reading shows at once; later ones roll and slide (under
    // reduce motion they only fade, over 0.15 s).
    const bool still = gate_->reduceMotion();
    const Animation change = still ? Animation::easeOut(0.15) : Motion::snappy;
    // A slot's index is the numeric value of its item's kind, so the kinds must stay within 0 to 2
    // and in the order of slots_. An item that is absent keeps its old dot and text, which are
    // still drawn while it fades out.
    for (size_t kind = 0; kind < slots_.size(); ++kind) {
        Slot& slot = slots_[kind];
        const auto item = std::find_if(summary_.begin(), summary_.end(),
                                       [kind](const SummaryItem& i) { return size_t(i.kind) == kind; });
        const bool present = item != summary_.end();
        if (present) {
            slot.dot = item->dot;
            // A target of 0 means the item was absent or on its way out, so its text is replaced
            // outright; only an item that was staying rolls from the old text to the new.
            if (!shown_ || slot.presence.target() == 0) slot.text.set(item->text);
            else slot.text.roll(item->text, change, animator_, !still);
        }
        if (shown_) animator_.animate(slot.presence, present ? 1 : 0, change);
        else animator_.set(slot.presence, present ? 1 : 0);
    }
    shown_ = true;
    update();
}

std::vector<PanelHeader::ItemLook> PanelHeader::summaryAt(double now) const {
    const QFontMetricsF metrics(summaryFont());
    std::vector<ItemLook> looks;
    double x = kLead + kSlot + kSpacing;
    for (const Slot& slot : slots_) {
        // Clamped because a spring can pass its end values, and this number serves as both opacity
        // and share of width.
        const double presence = std::clamp(slot.presence.value(now), 0.0, 1.0);
        if (presence <= 0) continue;
        looks.push_back({slot.text.runsAt(now, metrics), presence, x});
        // Dot, gap, text and trailing gap, scaled by presence so that later items slide as this
        // one comes or goes. With text 40 wide and presence 0.5 the advance is 0.5 * 57.5 = 28.75,
        // which puts the next item at 54 + 28.75 = 82.75.
        x += presence * (5.5 + 4 + slot.text.width(now, metrics) + 8);
    }
    return looks;
}

void PanelHeader::paintEvent(QPaintEvent*) {
    const double now = animator_.now();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double left = kLead + kSlot + kSpacing;
    const QFontMetricsF title(titleFont()), summary(summaryFont());
    // Centres the two lines, 3 apart, on the slot's height. Line heights of 18 and 13 make 34, so
    // top is 10 + (32 - 34) / 2 = 9; a block taller than the slot just starts a little above it.
    const double top = kTop + (kSlot - (title.height() + 3 + summary.height())) / 2;
    p.setFont(titleFont());
    p.setPen(Palette::text());
    p.drawText(QPointF(left, top + title.ascent()), QStringLiteral("Quillaro"));
    const double mid = top + title.height() + 3 + summary.height() / 2;
    p.setFont(summaryFont());
    // Each item slides to where the items before it end; one coming or going fades.
    double x = left;
    for (const Slot& slot : slots_) {
        const double presence = std::clamp(slot.presence.value(now), 0.0, 1.0);
        if (presence <= 0) continue;
        p.setOpacity(presence);
        p.setPen(Qt::NoPen);
        p.setBrush(slot.dot);
        p.drawEllipse(QRectF(x, mid - 2.75, 5.5, 5.5));
        p.setPen(Palette::muted());
        p.save();
        // Cuts the rolling text to one line's height plus 1 above and below; the huge width leaves
        // the right side open. The surrounding save and restore keep the clip from cutting the
        // next item's dot.
        p.setClipRect(QRectF(x, mid - summary.height() / 2 - 1, 1e4, summary.height() + 2));
        slot.text.paint(p, QPointF(x + 5.5 + 4, mid - summary.height() / 2 + summary.ascent()), now);
        p.restore();
        x += presence * (5.5 + 4 + slot.text.width(now, summary) + 8);
    }
}

}  // namespace quillaro::app
