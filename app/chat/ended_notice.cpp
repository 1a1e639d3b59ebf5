/*
 * Builds the card once, in the constructor, from texts chosen elsewhere by session, plan and saved
 * state. The texts also decide which buttons exist, and each button forwards its click to a
 * callback from the caller. Only the saved flag is kept, because painting the border needs it on
 * every repaint.
 */
#include "app/chat/ended_notice.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/chat/card_parts.h"
#include "app/chat/ended_notice_texts.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

using namespace ChatCards;

EndedNotice::EndedNotice(const Session& session, ContinuePlan plan, bool saved, std::function<void()> openApp,
                         std::function<void()> connectApp, QWidget* parent)
    : QWidget(parent), saved_(saved) {
    setObjectName(QStringLiteral("endedNotice"));
    const EndedNoticeTexts texts = EndedNoticeTexts::of(session, plan, saved);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    header->addWidget(new Symbol(texts.symbol, 12, Palette::muted(), this));
    header->addWidget(label(texts.title, uiFont(12.5, QFont::DemiBold), Palette::text(), this));
    header->addStretch();
    column->addLayout(header);

    column->addWidget(label(texts.body, uiFont(11.5), Palette::muted(), this, true));
    // Without this outer check a notice with no buttons would still get an empty row, and the
    // column's spacing of 10 around it.
    if (texts.openPill || texts.connectPill) {
        auto* pills = new QHBoxLayout;
        pills->setSpacing(8);
        if (texts.openPill) {
            auto* open = new CapsuleButton(QStringLiteral("arrow.up.forward.app"), texts.openTitle, false, this);
            // The lambda holds its own copy of the callback, since the parameter ends with the
            // constructor. An empty std::function throws when called, so openApp must be set
            // whenever the texts ask for this button.
            QObject::connect(open, &QAbstractButton::clicked, this, [openApp] { openApp(); });
            pills->addWidget(open);
        }
        if (texts.connectPill) {
            auto* link = new CapsuleButton(QStringLiteral("link"), texts.connectTitle, true, this);
            QObject::connect(link, &QAbstractButton::clicked, this, [connectApp] { connectApp(); });
            pills->addWidget(link);
        }
        pills->addStretch();
        column->addLayout(pills);
    }
    if (!texts.footnote.isEmpty()) column->addWidget(label(texts.footnote, uiFont(10), Palette::muted(), this, true));
}

void EndedNotice::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side: a pen 1 wide is centred on its path, so the border fills whole
    // pixels and isn't clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(QColor(255, 255, 255, 13));
    // Amber marks a card that holds a saved message; otherwise the border is a faint white.
    p.setPen(QPen(saved_ ? withAlpha(Palette::amber(), 0.55) : QColor(255, 255, 255, 20), 1));
    p.drawPath(continuousRoundedRect(box, 14));
}

}  // namespace quillaro::app
