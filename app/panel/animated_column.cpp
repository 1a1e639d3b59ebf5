/*
 * Stacks keyed views in a column and animates the step from one list to the next. setItems()
 * matches old and new entries by key: kept ones go on from their current position, new ones fade
 * in, and removed ones leave a picture behind as a ghost. targets() measures the views and yields
 * their resting tops, place() applies the animated values on each frame, and paintEvent() draws
 * the ghosts. Entries and the key index are rebuilt together, so an index in places_ fits
 * entries_.
 */
#include "app/panel/animated_column.h"

#include <QPainter>

#include <algorithm>

#include "app/panel/retire_widget.h"
#include "app/panel/scale_fade_effect.h"

namespace quillaro::app {

namespace {

constexpr double kFrom = 0.98;  // the scale a view grows from and shrinks to

// Halfway in, the scale is 0.99; the clamp keeps an overshooting spring from growing a view past
// its full size.
double scaleFor(double appear) { return kFrom + (1 - kFrom) * std::clamp(appear, 0.0, 1.0); }

int heightOf(QWidget& view, int width) {
    return view.hasHeightForWidth() ? view.heightForWidth(width) : view.sizeHint().height();
}

// The part of `widget` that its ancestors leave on screen, in its own
// coordinates: in a scroll area, the part in the viewport.
QRect shownPart(const QWidget& widget) {
    if (!widget.isVisible()) return {};
    QRect shown = widget.rect();
    QPoint origin;  // the widget's origin in the ancestor's coordinates
    for (const QWidget* w = &widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        // Each ancestor's rectangle is moved into the widget's coordinates before it cuts. A
        // column at y = −200 in a viewport 300 high shows its rows from 200 to 500.
        origin += w->pos();
        shown &= w->parentWidget()->rect().translated(-origin);
    }
    return shown;
}


}  // namespace

AnimatedColumn::AnimatedColumn(int spacing, QMargins margins, const quillaro::Clock* clock, QWidget* parent)
    : QWidget(parent), spacing_(spacing), margins_(margins), animator_(this, clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&animator_, &Animator::frame, this, &AnimatedColumn::place);
}

void AnimatedColumn::setItems(std::vector<Item> items, const std::optional<Change>& change) {
    const double now = animator_.now();
    std::vector<Entry> old = std::move(entries_);
    QHash<QString, size_t> oldPlaces = std::move(places_);
    entries_.clear();
    places_.clear();
    entries_.reserve(items.size());
    std::vector<bool> fresh;
    // An old entry can be claimed once only; a second item with the same key counts as new.
    std::vector<bool> taken(old.size());
    for (Item& item : items) {
        // Qt hides a widget when its parent changes, which is why the views are shown again at the
        // end.
        if (item.view->parentWidget() != this) item.view->setParent(this);
        auto place = oldPlaces.constFind(item.key);
        const bool kept = place != oldPlaces.constEnd() && !taken[*place];
        Entry entry;
        entry.key = item.key;
        fresh.push_back(!kept);
        if (kept) {
            // The same item, drawn anew or kept, goes on from where it was.
            Entry& before = old[*place];
            taken[*place] = true;
            entry.top = before.top;
            entry.appear = before.appear;
            // When the key stays but the view is another one, the new view takes over position and
            // visibility and the old one is retired.
            if (before.view != item.view) retireInPlace(before.view);
        } else if (change) {
            entry.appear.set(0);
            animator_.animate(entry.appear, 1, change->animation);
        }
        entry.view = item.view;
        places_.insert(entry.key, entries_.size());
        entries_.push_back(std::move(entry));
    }
    // What went fades out where it stood, if it was on screen; what was
    // scrolled out of view just goes.
    if (!change) ghosts_.clear();
    // Without a change the rectangle is empty and nothing intersects it, so the loop below makes
    // no ghosts and never reads the missing change.
    const QRect shown = change ? shownPart(*this) : QRect();
    for (size_t i = 0; i < old.size(); ++i) {
        if (taken[i]) continue;
        Entry& gone = old[i];
        if (gone.view && gone.view->isVisible() && gone.view->geometry().intersects(shown) &&
            gone.appear.value(now) > 0) {
            // The picture has to be taken before the view is retired. The ghost copies the current
            // visibility, so a view removed halfway through its entrance fades from there.
            ghosts_.push_back({gone.view->grab(), gone.view->geometry(), gone.appear});
            animator_.animate(ghosts_.back().appear, 0, change->animation);
        }
        retireInPlace(gone.view);
    }
    scales_ = change ? change->scales : true;
    const std::vector<double> tops = targets();
    for (size_t i = 0; i < entries_.size(); ++i) {
        // A new item appears in its place; one that stays glides there.
        if (change && !fresh[i]) animator_.animate(entries_[i].top, tops[i], change->animation);
        else entries_[i].top.set(tops[i]);
    }
    // Geometry and opacity are set before new views are shown, so none appears for a moment at an
    // old place.
    place();
    for (Entry& entry : entries_)
        if (entry.view->isHidden()) entry.view->show();
}

std::vector<double> AnimatedColumn::targets() {
    const int width = std::max(0, this->width() - margins_.left() - margins_.right());
    std::vector<double> tops;
    double y = margins_.top();
    for (Entry& entry : entries_) {
        // Kept in the entry because place() uses this height on every frame without measuring
        // again.
        entry.height = entry.view ? heightOf(*entry.view, width) : 0;
        tops.push_back(y);
        y += entry.height + spacing_;
    }
    // No spacing after the last view. With margins of 8, spacing 6 and heights 20 and 30, the tops
    // are 8 and 34 and the column is 72 high.
    if (!entries_.empty()) y -= spacing_;
    const int height = static_cast<int>(std::ceil(y + margins_.bottom()));
    // The parent's layout is told only when the height really changes.
    if (height != height_) {
        height_ = height;
        setMinimumHeight(height);
        updateGeometry();
    }
    return tops;
}

void AnimatedColumn::place() {
    const double now = animator_.now();
    const int width = std::max(0, this->width() - margins_.left() - margins_.right());
    for (Entry& entry : entries_) {
        if (!entry.view) continue;
        const double appear = entry.appear.value(now);
        entry.view->setGeometry(margins_.left(), qRound(entry.top.value(now)), width, qRound(entry.height));
        setScaleFade(*entry.view, appear, scales_ ? scaleFor(appear) : 1);
    }
    // A ghost is dropped once its fade has stopped moving, and its picture with it.
    std::erase_if(ghosts_, [now](const Ghost& g) { return !g.appear.moving(now); });
    update();
}

void AnimatedColumn::resizeEvent(QResizeEvent*) {
    // A new width places everything at once.
    const std::vector<double> tops = targets();
    // Only tops at rest are set here; one that is still gliding keeps its animation.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].top.moving(animator_.now())) entries_[i].top.set(tops[i]);
    place();
}

void AnimatedColumn::paintEvent(QPaintEvent*) {
    if (ghosts_.empty()) return;
    const double now = animator_.now();
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Ghost& ghost : ghosts_) {
        const double appear = std::clamp(ghost.appear.value(now), 0.0, 1.0);
        if (appear <= 0) continue;
        const double scale = scales_ ? scaleFor(appear) : 1;
        p.save();
        p.setOpacity(appear);
        // Moving the centre to the origin and back makes the ghost shrink about its own middle.
        p.translate(QRectF(ghost.frame).center());
        p.scale(scale, scale);
        p.translate(-QRectF(ghost.frame).center());
        p.drawPixmap(ghost.frame.topLeft(), ghost.picture);
        p.restore();
    }
}

std::optional<double> AnimatedColumn::top(const QString& key, double now) const {
    for (const Entry& e : entries_)
        if (e.key == key) return e.top.value(now);
    return std::nullopt;
}

// Clamped to 0 to 1, unlike the raw value place() passes on; an unknown key gives no value, not 0.
std::optional<double> AnimatedColumn::appearance(const QString& key, double now) const {
    for (const Entry& e : entries_)
        if (e.key == key) return std::clamp(e.appear.value(now), 0.0, 1.0);
    return std::nullopt;
}

size_t AnimatedColumn::leaving(double now) const {
    return static_cast<size_t>(std::count_if(ghosts_.begin(), ghosts_.end(), [now](const Ghost& g) { return g.appear.moving(now); }));
}

QWidget* AnimatedColumn::view(const QString& key) const {
    // For a repeated key this finds the last item, since a later insert replaces the earlier
    // index.
    if (auto place = places_.constFind(key); place != places_.constEnd()) return entries_[*place].view;
    return nullptr;
}

// As wide as it is given; as tall as its views.
QSize AnimatedColumn::sizeHint() const { return {margins_.left() + margins_.right(), height_}; }

}  // namespace quillaro::app
