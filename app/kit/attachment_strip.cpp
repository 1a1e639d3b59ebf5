/*
 * Lays out, animates and paints a row of file items and turns clicks on them into signals. A
 * change of the list or of the layout goes through refresh(), which matches paths to the old
 * items, measures each item, lays all of them out and sends them to their places. An item's rect
 * is where it belongs and serves hit tests and the remove button; left and top are where it is
 * painted, so the two differ while it slides. Items removed with animation wait in leaving_,
 * painted but never hit, until a frame finds them all settled.
 */
#include "app/kit/attachment_strip.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/attachments/attachments.h"
#include "app/attachments/thumbnails.h"
#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

const Animation hoverSpring = Animation::spring(0.3, 0.8);
// Items coming, going and sliding to their places.
const Animation& moveSpring() { return Motion::snappy; }
constexpr double comingScale = 0.8;
constexpr double chipPadding = 8;
constexpr double chipGap = 6;
constexpr double nameWidthLimit = 110;
constexpr double buttonSide = 15;
// A picture under the pointer grows by this part of its size (a spring may
// carry the hover a fifth past its end).
constexpr double hoverGrowth = 0.04;
constexpr double hoverOvershoot = 1.2;

QFont nameFont() { return uiFont(10.5, QFont::Medium); }

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The symbol of a file chip, by the kind of file its name says it is.
QString symbolFor(const QString& path) {
    // Built once, on the first call. The extensions are in lower case because the suffix is
    // lowered before the search.
    static const std::pair<const char*, QStringList> kinds[] = {
        {"doc.richtext", {"pdf", "rtf", "doc", "docx", "odt", "pages"}},
        {"doc.zipper", {"zip", "tar", "gz", "tgz", "bz2", "xz", "zst", "7z", "rar"}},
        {"waveform", {"mp3", "wav", "flac", "ogg", "oga", "m4a", "aac", "opus"}},
        {"film", {"mp4", "mov", "mkv", "webm", "avi", "m4v"}},
        {"doc.text", {"txt", "md", "markdown", "log", "csv", "tsv", "json", "jsonl", "yaml", "yml", "toml", "xml",
                      "html", "css", "c", "cc", "cpp", "h", "hpp", "py", "js", "ts", "tsx", "jsx", "rs", "go",
                      "java", "kt", "swift", "rb", "php", "sh", "sql", "diff", "patch"}},
    };
    // The checks on images and folders come before the table, so a folder named like an archive
    // still gets the folder symbol.
    if (Attachments::isImageFile(path)) return QStringLiteral("photo");
    if (QFileInfo(path).isDir()) return QStringLiteral("folder");
    // suffix() is the part after the last dot: "a.tar.gz" gives "gz", which is enough to find the
    // archive symbol.
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const auto& [symbol, extensions] : kinds)
        if (extensions.contains(extension)) return QString::fromLatin1(symbol);
    return QStringLiteral("doc");
}

}  // namespace

AttachmentStrip::AttachmentStrip(Thumbnails& thumbnails, QWidget* parent, const quillaro::Clock* clock, MotionGate* gate)
    : QWidget(parent), thumbnails_(thumbnails), animator_(this, clock), gate_(gate ? *gate : MotionGate::shared()) {
    // Once the last item on its way out is gone, its room goes too.
    connect(&animator_, &Animator::frame, this, [this] {
        // Runs on every frame. The first test keeps settled() from being sent on frames where
        // nothing was leaving, the second waits for the slowest item.
        if (leaving_.empty() || leaving()) return;
        leaving_.clear();
        updateGeometry();
        emit settled();
    });
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    // A decoded thumbnail can change its item's size under setFit(), so the whole strip is
    // measured again, not just repainted.
    connect(&thumbnails_, &Thumbnails::ready, this, [this](const QString& path) {
        if (files_.contains(path)) refresh();
    });
}

void AttachmentStrip::setFiles(const QStringList& files) {
    const bool changed = listed_ && files != files_;
    listed_ = true;
    files_ = files;
    // Both are indices into the old items and could point at another file, or past the end, in the
    // new list. A press begun before the change is dropped with them.
    hovered_ = pressed_ = -1;
    refresh(changed);
}

bool AttachmentStrip::animates() const { return !gate_.reduceMotion(); }

void AttachmentStrip::setItemSize(double size) {
    size_ = size;
    refresh();
}

void AttachmentStrip::setFit(bool fit) {
    fit_ = fit;
    refresh();
}

void AttachmentStrip::setWrap(bool wrap) {
    wrap_ = wrap;
    refresh();
}

void AttachmentStrip::setRemovable(bool removable) {
    removable_ = removable;
    refresh();
}

AttachmentStrip::Colors AttachmentStrip::darkColors() { return {Palette::text(), withAlpha(Qt::white, 0.08), Qt::white}; }

void AttachmentStrip::setColors(const Colors& colors) {
    if (colors == colors_) return;
    colors_ = colors;
    update();
}

double AttachmentStrip::radius() const { return fit_ ? 14 : 0.26 * size_; }

// Works out what an item is and how large, which layout needs first. The file is looked up on
// every call, so a picture whose file has gone becomes a dimmed chip at the next refresh.
void AttachmentStrip::describe(Item& item) const {
    item.exists = QFileInfo::exists(item.path);
    item.image = false;
    item.thumbnail = QImage();
    if (item.exists && Attachments::isImageFile(item.path)) {
        // Fitted pictures may be up to 1.9 times the size wide, so a larger thumbnail is asked for
        // than for a square.
        auto lookup = thumbnails_.image(item.path, fit_ ? 2 * size_ : size_);
        item.image = lookup.state != Thumbnails::Lookup::State::none;
        item.thumbnail = lookup.image;
    }
    if (item.image) {
        // A square holds the place until the thumbnail is there. Fitted at size 48, a 400 × 200
        // thumbnail then goes into a box of 91.2 × 72 and comes out as 91.2 × 45.6.
        item.size = QSizeF(size_, size_);
        if (fit_ && !item.thumbnail.isNull())
            item.size = QSizeF(item.thumbnail.size()).scaled(1.9 * size_, 1.5 * size_, Qt::KeepAspectRatio);
        return;
    }
    // The text width is capped here and the name elided to fit in paintChip(). At size 48, a name
    // 60.3 wide gives 8 + 24 + 6 + 61 + 8 = 107 by 36; rounding up keeps the name from being
    // elided for a fraction of a pixel.
    const double text =
        std::min(QFontMetricsF(nameFont()).horizontalAdvance(thumbnails_.attachments().shownName(item.path)), nameWidthLimit);
    item.size = QSizeF(chipPadding + 0.5 * size_ + chipGap + std::ceil(text) + chipPadding, 0.75 * size_);
}

// Rebuilds items_ from files_, one item per path in the same order, so an index stays valid across
// refreshes that leave the list alone. Only a changed list animates items in and out; other calls
// put items at rest straight into place.
void AttachmentStrip::refresh(bool listChanged) {
    const double now = animator_.now();
    const bool animated = listChanged && animates();
    std::vector<Item> old = std::move(items_);
    std::vector<bool> kept(old.size(), false);
    std::vector<Item> items;
    std::vector<bool> coming;
    for (const QString& path : files_) {
        Item item;
        item.path = path;
        // An item keeps its hover, presence and place while it stays in the
        // strip (a path listed twice matches its copies in order).
        auto same = std::find_if(old.begin(), old.end(), [&](const Item& o) { return o.path == path && !kept[size_t(&o - old.data())]; });
        if (same != old.end()) {
            // Only the animated state and the place carry over; describe() finds the file's state,
            // thumbnail and size anew.
            kept[size_t(same - old.begin())] = true;
            item.hover = same->hover;
            item.presence = same->presence;
            item.left = same->left;
            item.top = same->top;
            item.rect = same->rect;
        }
        coming.push_back(same == old.end());
        describe(item);
        items.push_back(std::move(item));
    }
    for (size_t i = 0; i < old.size(); ++i) {
        // Without animation, items no longer listed are simply dropped along with the old vector.
        if (kept[i] || !animated) continue;
        old[i].hover.set(0);
        // The animator keeps the settling time and no reference to the value, so the item may be
        // moved to another vector right after.
        animator_.animate(old[i].presence, 0, moveSpring());
        leaving_.push_back(std::move(old[i]));
    }
    std::erase_if(leaving_, [now](const Item& item) { return !item.presence.moving(now); });
    items_ = std::move(items);
    // Rectangles are valid for the new list only from here on, so new items can take their
    // starting place only after it.
    layoutItems();
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        // A new item starts where it belongs and grows there; otherwise it would slide in from the
        // corner of the strip.
        if (coming[i]) {
            item.left.set(item.rect.left());
            item.top.set(item.rect.top());
            item.presence.set(animated ? 0 : 1);
            if (animated) animator_.animate(item.presence, 1, moveSpring());
        }
    }
    placeItems(animated);
    // The size hint depends on the items and on those leaving, so the parent layout has to ask
    // again.
    updateGeometry();
    update();
}

// Sends the painted places after the laid out ones and has to follow every layoutItems(). Items at
// rest jump when `animated` is false, so a resize doesn't set the whole strip sliding.
void AttachmentStrip::placeItems(bool animated) {
    const double now = animator_.now();
    for (Item& item : items_) {
        // An item on its way keeps going, to its new place (a resize while it slides).
        if (animated || item.left.moving(now) || item.top.moving(now)) {
            animator_.animate(item.left, item.rect.left(), moveSpring());
            animator_.animate(item.top, item.rect.top(), moveSpring());
        } else {
            animator_.set(item.left, item.rect.left());
            animator_.set(item.top, item.rect.top());
        }
    }
}

// Opacity is clamped but scale is not, so a spring going past its end shows as a slight swell:
// presence 0.5 gives opacity 0.5 and scale 0.9, presence 1.05 gives opacity 1 and scale 1.01.
AttachmentStrip::ItemLook AttachmentStrip::look(const Item& item, double now) const {
    const double presence = item.presence.value(now);
    return {std::clamp(presence, 0.0, 1.0), comingScale + (1 - comingScale) * presence,
            QRectF(QPointF(item.left.value(now), item.top.value(now)), item.size)};
}

std::optional<AttachmentStrip::ItemLook> AttachmentStrip::lookOf(const QString& path, bool leaving) const {
    // A path listed twice answers with its first item. Settled items can stay in leaving_ until
    // the next frame clears them, so they are passed over.
    const double now = animator_.now();
    for (const Item& item : leaving ? leaving_ : items_)
        if (item.path == path && (!leaving || item.presence.moving(now))) return look(item, now);
    return std::nullopt;
}

// Places items in lines (one line without wrap) and returns the size they
// take; with `place`, also sets their rectangles.
double AttachmentStrip::hoverRoom() const {
    // A picture grows about its centre: half its growth on every side.
    double side = 0;
    // Chips don't grow, so a strip without pictures needs no margin.
    for (const Item& item : items_)
        if (item.image) side = std::max({side, item.size.width(), item.size.height()});
    // For a picture of 48 this is 48 × 0.04 × 1.2 / 2 = 1.152, rounded up to 2.
    return std::ceil(side * hoverGrowth * hoverOvershoot / 2);
}

// Measuring and placing share this one pass, so the size hints can't drift from the real layout.
// `place` must match items_ index for index; layoutItems() passes items_ itself. Two pictures of
// 48 in a removable strip take 2 + 48 + 6 + 48 + 5 = 109 by 5 + 48 + 2 = 55.
QSizeF AttachmentStrip::contentSize(double width, std::vector<Item>* place) const {
    const double room = hoverRoom();
    // The button stands out only at the top and right, so the left and bottom margins need just
    // the hover room.
    const double top = std::max(removable_ ? buttonOverhang : 0, room);
    const double right = std::max(removable_ ? buttonOverhang : 0, room);
    const double available = width - right;
    double x = room, y = top, lineHeight = 0, widest = 0;
    size_t lineStart = 0;
    // The height of a line is known only once its last item is in, so vertical places are set
    // here. Items are centred in the line: a chip of 36 beside a picture of 48 sits 6 lower.
    auto finishLine = [&](size_t end) {
        if (place)
            for (size_t i = lineStart; i < end; ++i) {
                Item& item = (*place)[i];
                item.rect.moveTop(y + (lineHeight - item.size.height()) / 2);
            }
        widest = std::max(widest, x - spacing);
        y += lineHeight + spacing;
        x = room;
        lineHeight = 0;
        lineStart = end;
    };
    for (size_t i = 0; i < items_.size(); ++i) {
        const QSizeF size = items_[i].size;
        // The first item of a line always stays on it, even when wider than the strip; otherwise
        // an empty line would come before it.
        if (wrap_ && x > room && x + size.width() > available) finishLine(i);
        if (place) (*place)[i].rect = QRectF(QPointF(x, 0), size);
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    // An empty strip takes no room at all, not even its margins.
    if (items_.empty()) return {0, 0};
    finishLine(items_.size());
    return {widest + right, y - spacing + room};
}

void AttachmentStrip::layoutItems() { contentSize(width(), &items_); }

QSize AttachmentStrip::sizeHint() const {
    // A wrapping strip that has no width yet is measured as one endless line.
    const QSizeF size = withLeaving(contentSize(wrap_ && width() > 0 ? width() : 1e9, nullptr));
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

int AttachmentStrip::heightForWidth(int width) const {
    return int(std::ceil(withLeaving(contentSize(width, nullptr)).height()));
}

QSizeF AttachmentStrip::withLeaving(QSizeF size) const {
    // Items on their way out keep their room until they are gone, so the
    // last one leaving is still seen.
    for (const Item& item : leaving_)
        if (item.presence.moving(animator_.now()))
            size = size.expandedTo(QSizeF(item.rect.right(), item.rect.bottom()));
    return size;
}

bool AttachmentStrip::leaving() const {
    return std::any_of(leaving_.begin(), leaving_.end(),
                       [this](const Item& item) { return item.presence.moving(animator_.now()); });
}

void AttachmentStrip::resizeEvent(QResizeEvent*) {
    layoutItems();
    placeItems(false);
    for (Item& item : leaving_) item.hover.set(0);
}

// The button is a square of 15 reaching 5 past the item's top right corner: for an item of 48 at
// (2, 5) it spans 40 to 55 across and 0 to 15 down, just inside the margins of contentSize().
QRectF AttachmentStrip::removeButton(const Item& item) const {
    return QRectF(item.rect.right() - buttonSide + buttonOverhang, item.rect.top() - buttonOverhang, buttonSide,
                  buttonSide);
}

// The button counts only for the hovered item, the one that shows it. So the pointer can move from
// the item onto the overhanging part without losing the hover, while the same spot beside another
// item hits nothing.
int AttachmentStrip::itemAt(QPointF point) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        if (removable_ && int(i) == hovered_ && removeButton(item).contains(point)) return int(i);
        const QPainterPath area = continuousRoundedRect(item.rect, 0.26 * size_);
        if (area.contains(point)) return int(i);
    }
    return -1;
}

// -1 means no item; any other index must be valid in items_, as those from itemAt() are.
void AttachmentStrip::setHovered(int index) {
    if (index == hovered_) return;
    if (hovered_ >= 0 && hovered_ < int(items_.size())) animator_.animate(items_[hovered_].hover, 0, hoverSpring);
    hovered_ = index;
    if (hovered_ >= 0) animator_.animate(items_[hovered_].hover, 1, hoverSpring);
}

void AttachmentStrip::mouseMoveEvent(QMouseEvent* event) { setHovered(itemAt(event->position())); }

void AttachmentStrip::leaveEvent(QEvent*) { setHovered(-1); }

// Remembers the item and whether its button was hit, for the release to compare. A press of
// another button clears an earlier one.
void AttachmentStrip::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? itemAt(event->position()) : -1;
    pressedOnButton_ = pressed_ >= 0 && removable_ && removeButton(items_[pressed_]).contains(event->position());
}

void AttachmentStrip::mouseReleaseEvent(QMouseEvent* event) {
    const int pressed = std::exchange(pressed_, -1);
    // A click counts only when it ends on the item where it began, so dragging off an item cancels
    // it.
    if (pressed < 0 || event->button() != Qt::LeftButton || itemAt(event->position()) != pressed) return;
    // A copy, because a slot may call setFiles() and replace items_ while the signal is being
    // sent.
    const QString path = items_[pressed].path;
    const bool onButton = removable_ && removeButton(items_[pressed]).contains(event->position());
    // Both ends must agree on the button: pressing it and letting go on the rest of the item
    // neither removes nor opens.
    if (pressedOnButton_ && onButton) {
        emit removeRequested(path);
    } else if (!pressedOnButton_ && !onButton && QFileInfo::exists(path)) {
        emit activated(path);
    }
}

bool AttachmentStrip::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const int index = itemAt(help->pos());
    // Between items, a tip still open from the last one is taken down.
    if (index < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const Item& item = items_[index];
    QString text;
    // The button comes first because it lies over its item. The file is looked up again, as it may
    // have gone since the last refresh.
    if (removable_ && index == hovered_ && removeButton(item).contains(help->pos())) text = tr("Remove");
    else if (QFileInfo::exists(item.path)) text = tr("Click to see it larger");
    else text = tr("This file is no longer there");
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

void AttachmentStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // One reading of the clock for all items keeps them in step within a frame.
    const double now = animator_.now();
    for (const Item& item : leaving_)
        if (item.presence.moving(now)) paintItem(painter, item, now);
    // Painted after the leaving items, so those that stay slide over the ones fading out.
    for (const Item& item : items_) paintItem(painter, item, now);
    // Buttons last, above any neighbour they overlap.
    if (removable_)
        for (const Item& item : items_)
            if (const double hover = std::clamp(item.hover.value(now), 0.0, 1.0); hover > 0.001)
                paintRemoveButton(painter, item, hover);
}

void AttachmentStrip::paintItem(QPainter& painter, const Item& item, double now) const {
    const ItemLook shown = look(item, now);
    if (shown.opacity <= 0) return;
    painter.save();
    painter.setOpacity(shown.opacity);
    // Drawn where it is on its way, grown or shrunk about its centre.
    const QPointF centre = shown.rect.center();
    painter.translate(centre);
    painter.scale(shown.scale, shown.scale);
    painter.translate(-centre);
    // hoverRoom() leaves margin for just this much; a larger value would be cut off at the
    // widget's edge.
    const double hover = std::clamp(item.hover.value(now), 0.0, hoverOvershoot);
    if (item.image) paintImage(painter, item, shown.rect, hover);
    else paintChip(painter, item, shown.rect);
    painter.restore();
}

void AttachmentStrip::paintImage(QPainter& painter, const Item& item, const QRectF& rect, double hover) const {
    painter.save();
    const QPointF centre = rect.center();
    painter.translate(centre);
    painter.scale(1 + 0.04 * hover, 1 + 0.04 * hover);
    painter.translate(-centre);
    const QPainterPath shape = continuousRoundedRect(rect, radius());
    if (item.thumbnail.isNull()) {
        painter.fillPath(shape, colors_.fill);  // while it decodes
    } else {
        painter.setClipPath(shape);
        const QImage& image = item.thumbnail;
        QRectF source(image.rect());
        if (!fit_) {  // fill the square: the middle of the picture
            // A 400 × 200 picture gives a side of 200, taken from x = 100 to 300.
            const double side = std::min(source.width(), source.height());
            source = QRectF(source.center().x() - side / 2, source.center().y() - side / 2, side, side);
        }
        painter.drawImage(rect, image, source);
        // The clip ends before the border is drawn, which would otherwise lose part of its
        // smoothed outer edge.
        painter.setClipping(false);
    }
    // A pen of width 1 straddles its path, so half a pixel inwards puts the whole line inside the
    // picture; the radius shrinks by the same half to stay parallel.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // The border goes from 0.14 at rest to 0.35 under the pointer; the cap keeps the spring's
    // overshoot out of the colour.
    painter.setPen(QPen(withAlpha(colors_.edge, 0.14 + 0.21 * std::min(hover, 1.0)), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(inner, radius() - 0.5));
    painter.restore();
}

void AttachmentStrip::paintChip(QPainter& painter, const Item& item, const QRectF& rect) const {
    const double capsule = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors_.fill);
    painter.drawPath(continuousRoundedRect(rect, capsule));
    const QColor ink = fadedBy(colors_.ink, item.exists ? 0.85 : 0.4);
    // The same icon side, padding and gap as in describe(), which sized the chip from them: change
    // them together, or names are elided too early or leave a gap.
    const double icon = 0.5 * size_;
    const QRectF iconBox(rect.left() + chipPadding, rect.center().y() - icon / 2, icon, icon);
    IconSet::paint(painter, symbolFor(item.path), iconBox, icon, ink);
    const QRectF nameBox(iconBox.right() + chipGap, rect.top(), rect.right() - chipPadding - iconBox.right() - chipGap,
                         rect.height());
    painter.setFont(nameFont());
    painter.setPen(ink);
    const QString name = QFontMetricsF(nameFont()).elidedText(thumbnails_.attachments().shownName(item.path),
                                                              Qt::ElideRight, nameBox.width());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
}

// Fades in and grows from 0.6 to full size with the hover (0.8 at half), while the area that takes
// clicks keeps its full size throughout.
void AttachmentStrip::paintRemoveButton(QPainter& painter, const Item& item, double hover) const {
    const QRectF button = removeButton(item);
    painter.save();
    painter.setOpacity(hover);
    const QPointF centre = button.center();
    const double scale = 0.6 + 0.4 * hover;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(Qt::black, 0.78));
    painter.drawEllipse(button);
    painter.setPen(QPen(withAlpha(Qt::white, 0.25), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(button.adjusted(0.5, 0.5, -0.5, -0.5));
    IconSet::paint(painter, QStringLiteral("xmark"), button, 7.5, Qt::white, QFont::Bold);
    painter.restore();
}

}  // namespace quillaro::app
