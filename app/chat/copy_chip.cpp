/*
 * Copies chat text and shows for a while that it did. A CopyChip does not switch its own look on a
 * click: it calls the marker's copy(), and follow() changes the look when the marker's current id
 * becomes, or stops being, the chip's own. CopyChatButton runs on its own timers instead, and
 * addCopyMenu() gives a bubble a menu whose one action goes through a marker as the chip does.
 */
#include "app/chat/copy_chip.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/chat/card_parts.h"
#include "app/chat/chat_motion.h"
#include "app/kit/icon_set.h"
#include "app/look/color_mix.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr double kSymbol = 8.5;
constexpr double kSpacing = 3;
constexpr double kInset = 6;

QFont chipFont() { return uiFont(9.5, QFont::Medium); }
QString title(bool copied) { return copied ? QStringLiteral("Copied") : QStringLiteral("Copy"); }

}  // namespace

CopyChip::CopyChip(QString copyText, const quillaro::UUID& id, CopyMarker& marker, QWidget* parent,
                   const quillaro::Clock* clock)
    : PressableButton(1.0, ChatMotion::hover().duration(), parent, clock),
      copyText_(std::move(copyText)),
      id_(id),
      marker_(&marker) {
    setToolTip(QStringLiteral("Copy the whole message"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Set, not animated: a chip built while its message is the marked one starts out as copied.
    copied_.set(marker.current() == id_ ? 1 : 0);
    setText(title(copied()));
    setAccessibleName(text());
    connect(&marker, &CopyMarker::changed, this, &CopyChip::follow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (marker_) marker_->copy(copyText_, id_);
    });
}

void CopyChip::follow() {
    const bool now = marker_ && marker_->current() == id_;
    // The signal also reaches chips of other messages; those whose look stays as it was stop here,
    // with no animation or new layout.
    if (now == copied()) return;
    animator().animate(copied_, now ? 1 : 0, now ? ChatMotion::copied() : ChatMotion::uncopied());
    setText(title(now));
    setAccessibleName(text());
    updateGeometry();
}

QSize CopyChip::sizeHint() const {
    const double width = IconSet::side(kSymbol) + kSpacing + QFontMetricsF(chipFont()).horizontalAdvance(text());
    return {int(std::ceil(width + 2 * kInset)), 18};
}

void CopyChip::paintContent(QPainter& p, double hover) {
    const double copied = std::clamp(copied_.value(now()), 0.0, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(std::lround(255 * (0.04 + 0.05 * hover)))));
    p.drawPath(continuousCapsule(QRectF(rect())));
    const QColor idle = mixColors(Palette::muted(), Palette::text(), hover);
    const double side = IconSet::side(kSymbol);
    // The two looks cross-fade while the marker comes or goes.
    for (const bool shown : {false, true}) {
        // The two opacities add up to 1: at copied = 0.25 the idle look is drawn at 0.75 and the
        // copied one at 0.25. At either end the look with nothing to show is skipped.
        const double alpha = shown ? copied : 1 - copied;
        if (alpha <= 0) continue;
        const QColor ink = ChatCards::withAlpha(shown ? Palette::green() : idle, alpha);
        IconSet::paint(p, shown ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                       QRectF(kInset, (height() - side) / 2, side, side), kSymbol, ink, QFont::DemiBold);
        p.setFont(chipFont());
        p.setPen(ink);
        // The rect starts after the symbol yet keeps the chip's full width, so it runs past the
        // right edge; the longer title is then not cut by its own rect while the chip has the
        // shorter one's size.
        p.drawText(QRectF(kInset + side + kSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   title(shown));
        // Clears the text's pen before the next pass paints its symbol.
        p.setPen(Qt::NoPen);
    }
}

CopyChatButton::CopyChatButton(quillaro::app::Scheduler& scheduler, QWidget* parent)
    : IconButton(QStringLiteral("doc.on.doc"), QStringLiteral("Copy the whole chat"), false, parent), scheduler_(scheduler) {
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (text_.isEmpty()) return;
        copyToClipboard(text_);
        setDone(true);
        // Every reset ends "Copied", so the first one due wins.
        auto handle = std::make_shared<quillaro::app::Scheduler::Handle>(0);
        *handle = scheduler_.after(CopyMarker::shownFor, [this, handle] {
            std::erase(resets_, *handle);
            setDone(false);
        });
        resets_.push_back(*handle);
    });
}

CopyChatButton::~CopyChatButton() {
    // A pending reset captures this, so none may outlive the button.
    for (auto handle : resets_) scheduler_.cancel(handle);
}

void CopyChatButton::setDone(bool done) {
    setSymbol(done ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    setToolTip(done ? QStringLiteral("Copied") : QStringLiteral("Copy the whole chat"));
    setActive(done);
}

void addCopyMenu(QWidget* bubble, const QString& text, const quillaro::UUID& id, CopyMarker& marker) {
    bubble->setContextMenuPolicy(Qt::CustomContextMenu);
    // The marker is held through a QPointer, as the bubble may outlive it; the menu's action then
    // does nothing.
    QObject::connect(bubble, &QWidget::customContextMenuRequested, bubble,
                     [bubble, text, id, marker = QPointer<CopyMarker>(&marker)](const QPoint& at) {
                         auto* menu = new QMenu(bubble);
                         menu->setObjectName(QStringLiteral("messageMenu"));
                         // Each request builds a new menu, so it deletes itself on closing rather
                         // than piling up under the bubble.
                         menu->setAttribute(Qt::WA_DeleteOnClose);
                         menu->addAction(QStringLiteral("Copy message"), bubble, [text, id, marker] {
                             if (marker) marker->copy(text, id);
                         });
                         menu->popup(bubble->mapToGlobal(at));
                     });
}

}  // namespace quillaro::app
